#pragma once
// The Designer plugin of the tree view: it puts OndoTreeView::TreeView into Designer's widget box
// under "Ondo", where its properties are edited in the property editor like any widget's. A tree
// made for Designer (on a form being designed, or in its preview) shows a few sample rows; a tree
// made by a form loaded at run time shows none.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

class TreeViewPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit TreeViewPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget* createWidget(QWidget* parent) override;
    QString domXml() const override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;

private:
    // Designer's core, once Designer initialised the plugin; null when a form is loaded at run
    // time (QUiLoader), which passes none.
    QDesignerFormEditorInterface* m_core = nullptr;
    bool m_initialized = false;
};
