// A form with the tree, loaded at run time through QUiLoader with the staged Designer plugin: the
// tree takes the properties the form stores and shows none of the sample rows Designer's trees
// show. The form is the one the plugin's XML places, with two properties set as Designer stores
// them. This test does not link the control: the plugin brings the staged library.
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QtUiTools/QUiLoader>

#include <QAccessible>
#include <QBuffer>
#include <QColor>
#include <QFileInfo>
#include <QPluginLoader>
#include <QTest>
#include <QWidget>
#include <memory>

class TestDesignerForm : public QObject {
    Q_OBJECT

private slots:
    void loadedFormShowsNoSampleRows();
};

void TestDesignerForm::loadedFormShowsNoSampleRows() {
    const QString path = qEnvironmentVariable("TVD_DESIGNER_PLUGIN");
    QVERIFY2(QFileInfo::exists(path), qPrintable("no plugin at '" + path + "'"));
    QPluginLoader plugin(path);
    auto* entry = qobject_cast<QDesignerCustomWidgetInterface*>(plugin.instance());
    QVERIFY2(entry, qPrintable(plugin.errorString()));

    // The plugin's own XML for a new tree, on a form, with properties Designer would store.
    QString xml = entry->domXml();
    QVERIFY(!xml.contains(QLatin1String("<item")));
    xml.replace(QLatin1String("<ui language=\"c++\">"),
                QLatin1String("<ui version=\"4.0\"><class>Form</class>"
                              "<widget class=\"QWidget\" name=\"Form\">"));
    xml.replace(
        QLatin1String(" </widget>\n <customwidgets>"),
        QLatin1String("  <property name=\"checkBoxes\"><bool>true</bool></property>\n"
                      "  <property name=\"buttonColor\"><color><red>200</red><green>10</green>"
                      "<blue>20</blue></color></property>\n </widget>\n </widget>\n <customwidgets>"));
    QByteArray bytes = xml.toUtf8();
    QBuffer form(&bytes);

    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QFileInfo(path).absolutePath());
    QVERIFY(loader.availableWidgets().contains(entry->name()));
    std::unique_ptr<QWidget> widget(loader.load(&form));
    QVERIFY2(widget, qPrintable(loader.errorString()));
    auto* tree = widget->findChild<QWidget*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QCOMPARE(QString::fromLatin1(tree->metaObject()->className()), entry->name());
    QCOMPARE(tree->property("checkBoxes"), QVariant(true));
    QCOMPARE(tree->property("buttonColor").value<QColor>(), QColor(200, 10, 20));
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(tree);
    QVERIFY(rows);
    QCOMPARE(rows->childCount(), 0);
}

QTEST_MAIN(TestDesignerForm)
#include "tst_designerform.moc"
