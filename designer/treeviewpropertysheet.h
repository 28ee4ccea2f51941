#pragma once
// The tree view's page in Designer's property editor: Designer's own property sheet for the
// widget, with the tree's colours told apart by whether they were set. An unset colour reads as
// unchanged (so the form does not store it) and shows the colour it is drawn in; a reset makes it
// unset again through the property's RESET function.

#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionFactory>

#include <QObject>
#include <QPointer>

namespace OndoTreeView {
class TreeView;
}

class TreeViewPropertySheet : public QObject, public QDesignerPropertySheetExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerPropertySheetExtension)

public:
    // `designerSheet` is the sheet Designer made for `tree`; it answers every property but the
    // colours' changed state and reset.
    TreeViewPropertySheet(OndoTreeView::TreeView* tree, QObject* designerSheet, QObject* parent);

    int count() const override;
    int indexOf(const QString& name) const override;
    QString propertyName(int index) const override;
    QString propertyGroup(int index) const override;
    void setPropertyGroup(int index, const QString& group) override;
    bool hasReset(int index) const override;
    bool reset(int index) override;
    bool isVisible(int index) const override;
    void setVisible(int index, bool visible) override;
    bool isAttribute(int index) const override;
    void setAttribute(int index, bool attribute) override;
    QVariant property(int index) const override;
    void setProperty(int index, const QVariant& value) override;
    bool isChanged(int index) const override;
    void setChanged(int index, bool changed) override;
    bool isEnabled(int index) const override;

private:
    // The tree's colour role behind the sheet's property `index`, or -1 for any other property.
    int colorRoleAt(int index) const;
    QDesignerPropertySheetExtension* designerSheet() const;

    QPointer<OndoTreeView::TreeView> m_tree;
    QPointer<QObject> m_designerSheet;
};

// Makes the sheet above for every tree view, over the sheet the next factory (Designer's own)
// makes for it. Without such a sheet it makes none, and Designer's stays in use.
class TreeViewPropertySheetFactory : public QExtensionFactory {
    Q_OBJECT

public:
    explicit TreeViewPropertySheetFactory(QExtensionManager* manager);

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override;

private:
    // True while this factory asks the manager for the sheet of the factories after it; it then
    // answers nothing itself.
    mutable bool m_askingOthers = false;
};
