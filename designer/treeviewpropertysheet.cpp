// The tree view's property sheet in Designer: Designer's own sheet, with the colours' changed state
// taken from the tree. Designer stores a property in the form only while the sheet says it
// changed, and its own sheet resets a property by writing back the value it read when the widget
// was made; for a colour that value is the palette colour the unset colour was drawn in, and
// writing it would make the colour set. So the colours' changed state is the tree's isColorSet(),
// and their reset is the property's RESET function.
#include "treeviewpropertysheet.h"

#include <OndoTreeView/treeview.h>

#include <QMetaEnum>
#include <QMetaProperty>
#include <QtDesigner/QExtensionManager>

TreeViewPropertySheet::TreeViewPropertySheet(OndoTreeView::TreeView* tree, QObject* designerSheet,
                                             QObject* parent)
    : QObject(parent), m_tree(tree), m_designerSheet(designerSheet) {}

QDesignerPropertySheetExtension* TreeViewPropertySheet::designerSheet() const {
    return qobject_cast<QDesignerPropertySheetExtension*>(m_designerSheet.data());
}

// A colour property of the tree is named after its role with a lower-case first letter
// (backgroundColor for BackgroundColor), is a QColor and has a RESET function.
int TreeViewPropertySheet::colorRoleAt(int index) const {
    if (!m_tree)
        return -1;
    const QMetaObject* meta = m_tree->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(qPrintable(propertyName(index))));
    if (!property.isValid() || !property.isResettable() ||
        property.metaType() != QMetaType::fromType<QColor>())
        return -1;
    QByteArray role = property.name();
    role[0] = QChar::toUpper(role[0]);
    bool ok = false;
    const int value =
        QMetaEnum::fromType<OndoTreeView::TreeView::ColorRole>().keyToValue(role.constData(), &ok);
    return ok ? value : -1;
}

int TreeViewPropertySheet::count() const {
    const auto* sheet = designerSheet();
    return sheet ? sheet->count() : 0;
}

int TreeViewPropertySheet::indexOf(const QString& name) const {
    const auto* sheet = designerSheet();
    return sheet ? sheet->indexOf(name) : -1;
}

QString TreeViewPropertySheet::propertyName(int index) const {
    const auto* sheet = designerSheet();
    return sheet ? sheet->propertyName(index) : QString();
}

QString TreeViewPropertySheet::propertyGroup(int index) const {
    const auto* sheet = designerSheet();
    return sheet ? sheet->propertyGroup(index) : QString();
}

void TreeViewPropertySheet::setPropertyGroup(int index, const QString& group) {
    if (auto* sheet = designerSheet())
        sheet->setPropertyGroup(index, group);
}

bool TreeViewPropertySheet::hasReset(int index) const {
    if (colorRoleAt(index) >= 0)
        return true;
    const auto* sheet = designerSheet();
    return sheet && sheet->hasReset(index);
}

bool TreeViewPropertySheet::reset(int index) {
    auto* sheet = designerSheet();
    if (colorRoleAt(index) < 0)
        return sheet && sheet->reset(index);
    const QMetaObject* meta = m_tree->metaObject();
    const bool done = meta->property(meta->indexOfProperty(qPrintable(propertyName(index)))).reset(m_tree);
    if (done && sheet)
        sheet->setChanged(index, false);
    return done;
}

bool TreeViewPropertySheet::isVisible(int index) const {
    const auto* sheet = designerSheet();
    return sheet && sheet->isVisible(index);
}

void TreeViewPropertySheet::setVisible(int index, bool visible) {
    if (auto* sheet = designerSheet())
        sheet->setVisible(index, visible);
}

bool TreeViewPropertySheet::isAttribute(int index) const {
    const auto* sheet = designerSheet();
    return sheet && sheet->isAttribute(index);
}

void TreeViewPropertySheet::setAttribute(int index, bool attribute) {
    if (auto* sheet = designerSheet())
        sheet->setAttribute(index, attribute);
}

// An unset colour reads as the colour it is drawn in, which is what its getter answers.
QVariant TreeViewPropertySheet::property(int index) const {
    const auto* sheet = designerSheet();
    return sheet ? sheet->property(index) : QVariant();
}

void TreeViewPropertySheet::setProperty(int index, const QVariant& value) {
    if (auto* sheet = designerSheet())
        sheet->setProperty(index, value);
}

bool TreeViewPropertySheet::isChanged(int index) const {
    const int role = colorRoleAt(index);
    if (role >= 0)
        return m_tree->isColorSet(static_cast<OndoTreeView::TreeView::ColorRole>(role));
    const auto* sheet = designerSheet();
    return sheet && sheet->isChanged(index);
}

// Designer marks a colour unchanged when the user resets it, which reset() has done through RESET
// already; marking it so for any other reason makes it unset, so that what the sheet says and what
// the tree draws never part.
void TreeViewPropertySheet::setChanged(int index, bool changed) {
    const int role = colorRoleAt(index);
    if (role >= 0 && !changed)
        m_tree->resetColor(static_cast<OndoTreeView::TreeView::ColorRole>(role));
    if (auto* sheet = designerSheet())
        sheet->setChanged(index, changed);
}

bool TreeViewPropertySheet::isEnabled(int index) const {
    const auto* sheet = designerSheet();
    return sheet && sheet->isEnabled(index);
}

TreeViewPropertySheetFactory::TreeViewPropertySheetFactory(QExtensionManager* manager)
    : QExtensionFactory(manager) {}

QObject* TreeViewPropertySheetFactory::createExtension(QObject* object, const QString& iid,
                                                       QObject* parent) const {
    auto* tree = qobject_cast<OndoTreeView::TreeView*>(object);
    if (!tree || iid != Q_TYPEID(QDesignerPropertySheetExtension) || m_askingOthers)
        return nullptr;
    // The manager asks its factories in turn; while this one is asked again from here it answers
    // nothing, so the answer is the sheet of the factories after it.
    m_askingOthers = true;
    QObject* designerSheet = extensionManager()->extension(object, iid);
    m_askingOthers = false;
    if (!designerSheet)
        return nullptr;
    return new TreeViewPropertySheet(tree, designerSheet, parent);
}
