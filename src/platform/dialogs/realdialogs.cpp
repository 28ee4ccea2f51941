// The real dialogs over Qt: QInputDialog, QMessageBox and QMenu::exec, all modal.
//
// Decisions: every text goes out as plain text, so a prompt that looks like markup is shown as
// typed. The dialogs have no parent widget: a window may be unloaded while a dialog is open, and a
// parent would take the dialog with it; instead the dialog is centred over the active window. In a
// Yes/No box Yes is the default button and Escape (or closing the box) answers No. The input box
// takes a text of any length, as the tree's label editor does (a line editor cuts at 32,767
// characters by default, without a word).

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <limits>

namespace platform {
namespace {

void CentreOverActiveWindow(QWidget& dialog) {
    dialog.adjustSize();
    if (QWidget* active = QApplication::activeWindow()) {
        QRect r = dialog.frameGeometry();
        r.moveCenter(active->frameGeometry().center());
        dialog.move(r.topLeft());
    }
}

class QtDialogs : public DialogService {
public:
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override {
        QInputDialog dialog;
        dialog.setWindowTitle(title.isEmpty() ? ProgramTitle() : title);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setLabelText(prompt);
        if (auto* edit = dialog.findChild<QLineEdit*>())
            edit->setMaxLength(std::numeric_limits<int>::max());
        dialog.setTextValue(defaultText);
        for (QLabel* label : dialog.findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        CentreOverActiveWindow(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.textValue();
    }

    MsgBoxResult MsgBox(const QString& prompt, MsgBoxStyle style, const QString& title) override {
        QMessageBox box;
        box.setWindowTitle(title.isEmpty() ? ProgramTitle() : title);
        box.setTextFormat(Qt::PlainText);
        box.setText(prompt);
        QAbstractButton* yes = nullptr;
        switch (style) {
        case MsgBoxStyle::InformationOk:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgBoxStyle::CriticalOk:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgBoxStyle::QuestionYesNo:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
            yes = box.button(QMessageBox::Yes);
            break;
        }
        CentreOverActiveWindow(box);
        box.exec();
        if (style != MsgBoxStyle::QuestionYesNo)
            return MsgBoxResult::OK;
        return box.clickedButton() == yes ? MsgBoxResult::Yes : MsgBoxResult::No;
    }

    QAction* PopupMenu(QMenu& menu, QPoint globalPos) override { return menu.exec(globalPos); }
};

} // namespace

DialogService& RealDialogs() {
    static QtDialogs dialogs;
    return dialogs;
}

} // namespace platform
