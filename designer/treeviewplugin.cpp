// The tree view's entry in Designer's widget box: its class, header and group, and the XML that
// places a new tree on a form.
#include "treeviewplugin.h"

#include <OndoTreeView/treeview.h>

#include <QIcon>
#include <QPainter>
#include <QPixmap>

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

QWidget* TreeViewPlugin::createWidget(QWidget* parent) {
    return new OndoTreeView::TreeView(parent);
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
