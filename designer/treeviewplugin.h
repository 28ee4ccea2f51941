#pragma once
// The Designer plugin of the tree view: it puts OndoTreeView::TreeView into Designer's widget box
// under "Ondo", where its properties are edited in the property editor like any widget's.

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
};
