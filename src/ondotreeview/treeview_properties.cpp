// The tree view's settings and colors, each set through Apply with the kind of refresh it needs
// and announced by its change signal. The signal is a setter's last step: a handler may destroy
// the tree.

#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QLabel>
#include <utility>

namespace OndoTreeView {

// Stores a setting and brings the view up to date with it. `setting` is a reference into the
// view's own state, so the caller names the field once and this both compares and writes it. The
// refresh runs even when the value is unchanged; only the signal depends on a difference. Work a
// setter needs beyond this has to come before the call, because nothing may touch the tree after
// the signal.
template <class T, class Signal>
void TreeViewPrivate::Apply(T& setting, T value, Refresh refresh, Signal changed) {
    // Compared before the move below overwrites the old value.
    const bool differs = setting != value;
    setting = std::move(value);
    // Comes after the store and before the refresh, so that the refresh already works with the new
    // setting.
    SyncSettings();
    switch (refresh) {
    case Refresh::None:
        break;
    case Refresh::HotAndRepaint:
        // Falls through to the repaint, so this kind of refresh does both, with no node left hot
        // by the time the rows are painted again.
        controller.SetHot(nullptr);
        [[fallthrough]];
    case Refresh::Repaint:
        RepaintAll();
        break;
    case Refresh::Metrics:
        UpdateMetrics();
        break;
    }
    if (differs)
        emit(q.*changed)(setting);
}

ImageSource* TreeView::imageSource() const {
    return d->s.images;
}
// Does not go through Apply and announces nothing. The tree keeps a plain pointer and does not
// take ownership; null leaves it without images.
void TreeView::setImageSource(ImageSource* source) {
    // The previous source's connection has to go first. Were it left, the later destruction of
    // that source would clear the pointer to the new one.
    QObject::disconnect(d->imageSourceGone);
    d->s.images = source;
    // A source destroyed while set is forgotten at once.
    if (source)
        d->imageSourceGone = connect(source->lifetime(), &QObject::destroyed, this, [this] {
            // Cleared before the metrics are updated, so that the update finds no source instead
            // of one being destroyed.
            d->s.images = nullptr;
            d->UpdateMetrics();
        });
    d->UpdateMetrics();
}

TreeView::DisplayParts TreeView::displayParts() const {
    return d->s.parts;
}
void TreeView::setDisplayParts(DisplayParts parts) {
    // Bits outside the three parts are dropped before Apply compares. With only Images set,
    // passing Images plus an unknown bit masks back to Images, which counts as no change and emits
    // nothing.
    d->Apply(d->s.parts, parts & (Images | Buttons | Lines), TreeViewPrivate::Refresh::Metrics,
             &TreeView::displayPartsChanged);
}

TreeView::LineStyle TreeView::lineStyle() const {
    return d->s.lineStyle;
}
void TreeView::setLineStyle(LineStyle style) {
    d->Apply(d->s.lineStyle, style, TreeViewPrivate::Refresh::Repaint, &TreeView::lineStyleChanged);
}

TreeView::BorderStyle TreeView::borderStyle() const {
    return d->s.borderStyle;
}
// The frame is set before Apply, whose signal must come last. QFrame updates itself when its style
// changes, so Apply is asked for no refresh. Any style other than NoBorder gets the same sunken
// panel, one pixel wide.
void TreeView::setBorderStyle(BorderStyle style) {
    if (style == NoBorder) {
        setFrameStyle(QFrame::NoFrame);
    } else {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(1);
    }
    d->Apply(d->s.borderStyle, style, TreeViewPrivate::Refresh::None, &TreeView::borderStyleChanged);
}

bool TreeView::checkBoxes() const {
    return d->s.checkBoxes;
}
void TreeView::setCheckBoxes(bool on) {
    d->Apply(d->s.checkBoxes, on, TreeViewPrivate::Refresh::Metrics, &TreeView::checkBoxesChanged);
}

TreeView::CheckMode TreeView::checkMode() const {
    return d->s.checkMode;
}
// Returns early for the same mode, so the store is not told to link or unlink again. Checks are
// linked in the store only for LinkedChecks while model() is null; with a model the mode is still
// kept and announced, but the store stays unlinked.
void TreeView::setCheckMode(CheckMode mode) {
    if (mode == d->s.checkMode)
        return;
    // The store keeps what each node shows across the switch (treemodel_checks.cpp).
    d->model->SetChecksLinked(mode == LinkedChecks && !model());
    d->Apply(d->s.checkMode, mode, TreeViewPrivate::Refresh::Repaint, &TreeView::checkModeChanged);
}

bool TreeView::fullRowSelect() const {
    return d->s.fullRowSelect;
}
void TreeView::setFullRowSelect(bool on) {
    d->Apply(d->s.fullRowSelect, on, TreeViewPrivate::Refresh::Repaint, &TreeView::fullRowSelectChanged);
}

bool TreeView::labelEditing() const {
    return d->s.labelEditing;
}
void TreeView::setLabelEditing(bool on) {
    d->Apply(d->s.labelEditing, on, TreeViewPrivate::Refresh::None, &TreeView::labelEditingChanged);
}

bool TreeView::singleExpand() const {
    return d->s.singleExpand;
}
void TreeView::setSingleExpand(bool on) {
    d->Apply(d->s.singleExpand, on, TreeViewPrivate::Refresh::None, &TreeView::singleExpandChanged);
}

bool TreeView::historyStyle() const {
    return d->s.historyStyle;
}
void TreeView::setHistoryStyle(bool on) {
    d->Apply(d->s.historyStyle, on, TreeViewPrivate::Refresh::HotAndRepaint, &TreeView::historyStyleChanged);
}

bool TreeView::hotTracking() const {
    return d->s.hotTracking;
}
void TreeView::setHotTracking(bool on) {
    d->Apply(d->s.hotTracking, on, TreeViewPrivate::Refresh::HotAndRepaint, &TreeView::hotTrackingChanged);
}

bool TreeView::itemNumbers() const {
    return d->s.itemNumbers;
}
void TreeView::setItemNumbers(bool on) {
    d->Apply(d->s.itemNumbers, on, TreeViewPrivate::Refresh::Repaint, &TreeView::itemNumbersChanged);
}

bool TreeView::nodeFormatting() const {
    return d->s.nodeFormatting;
}
void TreeView::setNodeFormatting(bool on) {
    d->Apply(d->s.nodeFormatting, on, TreeViewPrivate::Refresh::Repaint, &TreeView::nodeFormattingChanged);
}

TreeView::DragMode TreeView::dragMode() const {
    return d->s.dragMode;
}
void TreeView::setDragMode(DragMode mode) {
    // Drops are accepted in ManualDrag alone, and any other mode turns them off again. The
    // viewport is switched along with the tree because it is the widget that lies under the
    // pointer in a scroll area.
    setAcceptDrops(mode == ManualDrag);
    viewport()->setAcceptDrops(mode == ManualDrag);
    d->Apply(d->s.dragMode, mode, TreeViewPrivate::Refresh::None, &TreeView::dragModeChanged);
}

bool TreeView::alternatingRowColors() const {
    return d->s.alternatingRowColors;
}
void TreeView::setAlternatingRowColors(bool on) {
    d->Apply(d->s.alternatingRowColors, on, TreeViewPrivate::Refresh::Repaint,
             &TreeView::alternatingRowColorsChanged);
}

bool TreeView::captionToolTips() const {
    return d->s.captionToolTips;
}
void TreeView::setCaptionToolTips(bool on) {
    d->Apply(d->s.captionToolTips, on, TreeViewPrivate::Refresh::None, &TreeView::captionToolTipsChanged);
}

bool TreeView::stickyAncestors() const {
    return d->s.stickyAncestors;
}
void TreeView::setStickyAncestors(bool on) {
    d->Apply(d->s.stickyAncestors, on, TreeViewPrivate::Refresh::Repaint, &TreeView::stickyAncestorsChanged);
}

bool TreeView::dragAutoExpand() const {
    return d->s.dragAutoExpand;
}
void TreeView::setDragAutoExpand(bool on) {
    d->Apply(d->s.dragAutoExpand, on, TreeViewPrivate::Refresh::None, &TreeView::dragAutoExpandChanged);
}

// --- Colors ----------------------------------------------------------------------------------

Color TreeViewPrivate::DefaultColor(TreeView::ColorRole role) {
    // A newly built TreeColors supplies the defaults for the background, foreground and selection
    // roles, so their values are not repeated here.
    const TreeColors defaults;
    switch (role) {
    case TreeView::BackgroundColor:
        return defaults.back;
    case TreeView::ForegroundColor:
    case TreeView::CheckMarkColor:
        return defaults.fore;
    case TreeView::SelectedBackgroundColor:
        return defaults.selectedBack;
    case TreeView::SelectedForegroundColor:
        return defaults.selectedFore;
    case TreeView::LineColor:
    case TreeView::ButtonColor:
        // Kept as a palette reference, not a finished color: Resolved looks it up in the tree's
        // palette at each call, so it follows a palette change.
        return Color::fromPalette(QPalette::Active, QPalette::Mid);
    case TreeView::ItemNumberColor:
        return Color::fromPalette(QPalette::Disabled, QPalette::Text);
    }
    return {};
}

// Gives the live storage of a role: the background, foreground and selection colors belong to the
// model, the other four to the view's settings. Writing through the reference neither repaints nor
// signals; SetColor does both.
Color& TreeViewPrivate::ColorSlot(TreeView::ColorRole role) {
    TreeColors& tree = model->Colors();
    switch (role) {
    case TreeView::BackgroundColor:
        return tree.back;
    case TreeView::ForegroundColor:
        return tree.fore;
    case TreeView::SelectedBackgroundColor:
        return tree.selectedBack;
    case TreeView::SelectedForegroundColor:
        return tree.selectedFore;
    case TreeView::LineColor:
        return s.lineColor;
    case TreeView::ButtonColor:
        return s.buttonColor;
    case TreeView::CheckMarkColor:
        return s.checkMarkColor;
    case TreeView::ItemNumberColor:
        break;
    }
    // ItemNumberColor breaks out to here, so that every path returns a slot.
    return s.itemNumberColor;
}

const Color& TreeViewPrivate::ColorSlot(TreeView::ColorRole role) const {
    // Reuses the switch above, and hands the slot out as const so that callers of this overload
    // cannot write to it.
    return const_cast<TreeViewPrivate*>(this)->ColorSlot(role);
}

Color TreeViewPrivate::Effective(const Color& color, TreeView::ColorRole fallback) const {
    // A none color draws the tree's color for the role, and a none tree color its default;
    // only what is needed is looked at, since rows are painted through here.
    if (!color.isNone())
        return color;
    const Color& tree = ColorSlot(fallback);
    if (!tree.isNone())
        return tree;
    const Color defaults = DefaultColor(fallback);
    // Last resort. A none check mark color whose slot is none too takes the default foreground,
    // and black if that is also none.
    return defaults.isNone() ? Color::fixed(Qt::black) : defaults;
}

QColor TreeViewPrivate::Resolved(const Color& color, TreeView::ColorRole fallback) const {
    return Effective(color, fallback).resolve(q.palette());
}

// The color as stored, which may be none or a palette reference; resolvedColor gives the one to
// draw with.
Color TreeView::color(ColorRole role) const {
    return d->ColorSlot(role);
}

bool TreeView::isColorSet(ColorRole role) const {
    return d->colorSet[static_cast<std::size_t>(role)];
}

void TreeViewPrivate::SetColor(TreeView::ColorRole role, const Color& color, bool set) {
    Color& slot = ColorSlot(role);
    bool& wasSet = colorSet[static_cast<std::size_t>(role)];
    // Both the color and the flag must match to skip the work. Setting an unset role to exactly
    // its default leaves the color alone but turns the flag on, so it still repaints and signals.
    if (slot == color && wasSet == set)
        return;
    slot = color;
    wasSet = set;
    RepaintAll();
    emit q.colorsChanged(role);
}

void TreeView::setColor(ColorRole role, const Color& color) {
    d->SetColor(role, color, true);
}

void TreeView::resetColor(ColorRole role) {
    // Writes the default into the slot instead of none, so color() returns that default after a
    // reset while isColorSet() returns false.
    d->SetColor(role, TreeViewPrivate::DefaultColor(role), false);
}

QColor TreeView::resolvedColor(ColorRole role) const {
    return d->Resolved(d->ColorSlot(role), role);
}

// An invalid QColor, such as a default-constructed one, resets the role.
void TreeView::setFixedColor(ColorRole role, const QColor& color) {
    if (color.isValid())
        setColor(role, Color::fixed(color));
    else
        resetColor(role);
}

// --- Accessibility ----------------------------------------------------------------------------

QWidget* TreeView::accessibleLabel() const {
    if (!parentWidget())
        return nullptr;
    // Only direct children of the parent are searched, so a buddy label nested elsewhere is not
    // found. If several labels qualify, the first in child order wins.
    const auto labels = parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels)
        if (label->buddy() == this)
            return label;
    return nullptr;
}

// A buddy label decides the name even when its text is empty; the object name is used only when
// there is no such label.
QString TreeView::accessibleNameFallback() const {
    if (auto* label = qobject_cast<QLabel*>(accessibleLabel())) {
        // The label's text as read: without its access-key marks.
        QString text = label->text();
        // A doubled ampersand stands for a literal one, so it is parked as a private-use character
        // while the single marks are removed, then put back. "&Save && Close" becomes "Save &
        // Close"; removing the marks first would lose the literal ampersand too.
        text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
        text.remove(QLatin1Char('&'));
        text.replace(QChar(0xE000), QLatin1Char('&'));
        return text.trimmed();
    }
    return objectName();
}

} // namespace OndoTreeView
