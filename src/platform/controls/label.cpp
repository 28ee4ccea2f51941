// The label: a caption shown as plain text, its access key underlined, and colours in the
// program's form that follow the application's palette.
//
// Decisions: a caption without an access key is shown as plain text. One with a key is shown as
// rich text built from the escaped caption, so nothing the caption holds is ever interpreted; the
// key (Alt+letter) gives the focus to the next control in tab order, as a label takes none itself.
// A colour that does not translate fails (kErrInvalidProperty) and leaves the label as it was.
// Text sits at the top left, as in a form's design. System colours are looked up again whenever
// the application's palette changes. The accessible name is the caption as shown, trimmed of the
// blanks that captions such as " History Style" carry for their look.

#include "platform/controls/caption.h"
#include "platform/controls/controls.h"
#include "platform/forms/forms.h"
#include "platform/runtime/errors.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>

namespace platform {
namespace {

OleColor CheckedColour(OleColor colour) {
    if (!ResolveColour(colour))
        throw RuntimeError(kErrInvalidProperty, QStringLiteral("Invalid property value"));
    return colour;
}

} // namespace

// Watches the application for a new palette and looks every label's system colours up again. A
// label's own Window and WindowText roles are set explicitly, so Qt would not tell it when only
// those roles change in the application's palette.
class LabelPaletteWatcher : public QObject {
public:
    static void Install() {
        static LabelPaletteWatcher* watcher = nullptr;
        if (watcher || !QCoreApplication::instance())
            return;
        // Owned by the application object.
        watcher = new LabelPaletteWatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
            for (QWidget* widget : QApplication::allWidgets()) {
                if (auto* label = qobject_cast<Label*>(widget))
                    label->ApplyColours();
            }
        }
        return false;
    }

private:
    using QObject::QObject;
};

Label::Label(QWidget* parent) : QLabel(parent), Control(this) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    ApplyColours();
    LabelPaletteWatcher::Install();
}

void Label::SetCaption(const QString& caption) {
    m_caption = caption;
    const ShownCaption shown = ParseCaption(caption);
    // Screen readers read the caption as shown, not the rich text built for the underline.
    setAccessibleName(AccessibleCaption(caption));
    delete m_accessKey.data();
    if (shown.keyPos < 0) {
        setTextFormat(Qt::PlainText);
        setText(shown.text);
        return;
    }
    const QString before = shown.text.left(shown.keyPos).toHtmlEscaped();
    const QString key = shown.text.mid(shown.keyPos, 1).toHtmlEscaped();
    const QString after = shown.text.mid(shown.keyPos + 1).toHtmlEscaped();
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<span style=\"white-space:pre\">%1<u>%2</u>%3</span>").arg(before, key, after));
    // Owned by the label.
    m_accessKey = new QShortcut(QKeySequence::mnemonic(caption), this);
    connect(m_accessKey, &QShortcut::activated, this, &Label::FollowAccessKey);
}

void Label::FollowAccessKey() {
    if (m_accessTarget && EventsAllowed(this) && m_accessTarget->isEnabled() && m_accessTarget->isVisible())
        m_accessTarget->setFocus(Qt::ShortcutFocusReason);
}

Label* LabelFor(const QWidget* control) {
    if (!control || !control->parentWidget())
        return nullptr;
    const auto labels = control->parentWidget()->findChildren<Label*>(Qt::FindDirectChildrenOnly);
    for (Label* label : labels)
        if (label->AccessTarget() == control)
            return label;
    return nullptr;
}

void Label::SetBackColor(OleColor colour) {
    m_backColor = CheckedColour(colour);
    ApplyColours();
}

void Label::SetForeColor(OleColor colour) {
    m_foreColor = CheckedColour(colour);
    ApplyColours();
}

void Label::SetFont(const FontObject& font) {
    setFont(font.ToQFont());
}

void Label::ApplyColours() {
    QPalette pal = palette();
    if (auto back = ResolveColour(m_backColor))
        pal.setColor(QPalette::Window, *back);
    if (auto fore = ResolveColour(m_foreColor))
        pal.setColor(QPalette::WindowText, *fore);
    setPalette(pal);
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        ApplyColours();
}

} // namespace platform
