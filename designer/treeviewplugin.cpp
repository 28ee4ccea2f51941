// The tree view's entry in Designer's widget box: its class, header and group, and the XML that
// places a new tree on a form; the sample rows of a tree made for Designer, and the tree's own
// property sheet.
#include "treeviewplugin.h"

#include "treeviewpropertysheet.h"

#include <OndoTreeView/treeview.h>

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QExtensionManager>

namespace {

// A few rows that show the tree's look (lines, buttons, indentation) while a form is designed.
// They are nodes of the widget only, never properties: Designer stores none of them in the form,
// so neither the code uic writes nor a form loaded at run time has them.
void AddSampleRows(OndoTreeView::TreeView& tree) {
    const OndoTreeView::Node first = tree.addNode({}, QString(), QStringLiteral("Node 1"));
    tree.addNode(first, QString(), QStringLiteral("Node 1.1"));
    tree.addNode(first, QString(), QStringLiteral("Node 1.2"));
    first.setExpanded(true);
    const OndoTreeView::Node second = tree.addNode({}, QString(), QStringLiteral("Node 2"));
    tree.addNode(second, QString(), QStringLiteral("Node 2.1"));
    tree.addNode({}, QString(), QStringLiteral("Node 3"));
}

} // namespace

TreeViewPlugin::TreeViewPlugin(QObject* parent) : QObject(parent) {}

QString TreeViewPlugin::name() const {
    return QStringLiteral("OndoTreeView::TreeView");
}

QString TreeViewPlugin::group() const {
    return QStringLiteral("Ondo");
}

QString TreeViewPlugin::toolTip() const {
    return QStringLiteral("A tree view for large trees");
}

QString TreeViewPlugin::whatsThis() const {
    return QStringLiteral("A tree of nodes with captions, images, check boxes and colours of their own, "
                          "fast at millions of nodes.");
}

QString TreeViewPlugin::includeFile() const {
    return QStringLiteral("OndoTreeView/treeview.h");
}

// A small drawing of three indented rows, so the widget box needs no image file.
QIcon TreeViewPlugin::icon() const {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(90, 90, 90));
    painter.drawLine(4, 5, 4, 17);
    painter.drawLine(4, 11, 9, 11);
    painter.drawLine(4, 17, 9, 17);
    painter.fillRect(QRect(2, 2, 16, 5), QColor(60, 110, 200));
    painter.fillRect(QRect(10, 9, 10, 4), QColor(120, 120, 120));
    painter.fillRect(QRect(10, 15, 10, 4), QColor(120, 120, 120));
    return QIcon(pixmap);
}

bool TreeViewPlugin::isContainer() const {
    return false;
}

bool TreeViewPlugin::isInitialized() const {
    return m_initialized;
}

// Designer passes its core; a form loader at run time passes none, or does not call this.
void TreeViewPlugin::initialize(QDesignerFormEditorInterface* core) {
    if (m_initialized || !core)
        return;
    m_initialized = true;
    m_core = core;
    if (QExtensionManager* manager = core->extensionManager())
        manager->registerExtensions(new TreeViewPropertySheetFactory(manager),
                                    Q_TYPEID(QDesignerPropertySheetExtension));
}

// Designer makes its widgets, on the form and in the preview, through the plugin it initialised.
QWidget* TreeViewPlugin::createWidget(QWidget* parent) {
    auto* tree = new OndoTreeView::TreeView(parent);
    if (m_core)
        AddSampleRows(*tree);
    return tree;
}

// The header is a global include, so the code uic writes for a form includes it with angle
// brackets, as every user of the installed package does.
QString TreeViewPlugin::domXml() const {
    return QStringLiteral(R"(<ui language="c++">
 <widget class="%1" name="treeView">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>200</width><height>240</height></rect>
  </property>
 </widget>
 <customwidgets>
  <customwidget>
   <class>%1</class>
   <extends>QAbstractScrollArea</extends>
   <header location="global">%2</header>
  </customwidget>
 </customwidgets>
</ui>
)")
        .arg(name(), includeFile());
}
