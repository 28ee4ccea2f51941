// The Designer plugin as Designer meets it: loaded through QPluginLoader from the staging prefix
// (TVD_DESIGNER_PLUGIN, below TVD_STAGED_PREFIX), its widget-box entry and form XML, and every
// designable property of the tree view written and read back through the meta-object, as the
// property editor does. This test does not link the control: the plugin brings the staged library.
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QColor>
#include <QFile>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QTest>
#include <QWidget>
#include <QXmlStreamReader>
#include <memory>

namespace {

// The values a property of each type takes in turn; each table holds at least two.
QVariantList boolValues() {
    return {true, false};
}

QVariantList colourValues() {
    return {QColor(255, 0, 0), QColor(12, 34, 56), QColor(Qt::black)};
}

QVariantList enumValues(const QMetaEnum& e) {
    QVariantList values;
    for (int i = 0; i < e.keyCount(); ++i)
        values << e.value(i);
    return values;
}

// No flag, each flag alone, then all of them.
QVariantList flagValues(const QMetaEnum& e) {
    QVariantList values{0};
    int all = 0;
    for (int i = 0; i < e.keyCount(); ++i) {
        values << e.value(i);
        all |= e.value(i);
    }
    values << all;
    return values;
}

QVariantList valuesFor(const QMetaProperty& property) {
    if (property.isFlagType())
        return flagValues(property.enumerator());
    if (property.isEnumType())
        return enumValues(property.enumerator());
    if (property.metaType() == QMetaType::fromType<bool>())
        return boolValues();
    if (property.metaType() == QMetaType::fromType<QColor>())
        return colourValues();
    return {};
}

// Enums and flags are compared by their numbers, which is what a form stores.
QVariant comparable(const QMetaProperty& property, const QVariant& value) {
    return property.isEnumType() ? QVariant(value.toInt()) : value;
}

} // namespace

class TestDesignerPlugin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsTheStagedLibrary();
    void widgetBoxEntry();
    void domXmlNamesTheClassOfTheInclude();
    void everyDesignablePropertyHasATable();
    void propertyWrittenAndReadBack_data();
    void propertyWrittenAndReadBack();

private:
    // The tree view's own designable, writable properties (not those of its base classes).
    QList<QMetaProperty> designableProperties() const;

    QPluginLoader m_loader;
    QDesignerCustomWidgetInterface* m_plugin = nullptr;
    std::unique_ptr<QWidget> m_widget;
};

void TestDesignerPlugin::initTestCase() {
    const QString path = qEnvironmentVariable("TVD_DESIGNER_PLUGIN");
    QVERIFY2(QFile::exists(path), qPrintable("no plugin at '" + path + "'"));
    m_loader.setFileName(path);
    QObject* instance = m_loader.instance();
    QVERIFY2(instance, qPrintable(m_loader.errorString()));
    m_plugin = qobject_cast<QDesignerCustomWidgetInterface*>(instance);
    QVERIFY2(m_plugin, "the plugin is no QDesignerCustomWidgetInterface");
    m_plugin->initialize(nullptr);
    m_widget.reset(m_plugin->createWidget(nullptr));
    QVERIFY(m_widget);
}

void TestDesignerPlugin::loadsTheStagedLibrary() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QStringList libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int at = line.indexOf('/');
        if (at >= 0 && line.contains("libOndoTreeView.so"))
            libraries << QString::fromLocal8Bit(line.mid(at));
    }
    libraries.removeDuplicates();
    QCOMPARE(libraries.size(), 1);
    const QString prefix = qEnvironmentVariable("TVD_STAGED_PREFIX");
    QVERIFY2(!prefix.isEmpty() && libraries.first().startsWith(prefix + '/'), qPrintable(libraries.first()));
}

void TestDesignerPlugin::widgetBoxEntry() {
    QCOMPARE(m_plugin->name(), QStringLiteral("OndoTreeView::TreeView"));
    QCOMPARE(m_plugin->group(), QStringLiteral("Ondo"));
    QCOMPARE(m_plugin->includeFile(), QStringLiteral("OndoTreeView/treeview.h"));
    QVERIFY(!m_plugin->isContainer());
    QVERIFY(!m_plugin->icon().isNull());
    QVERIFY(!m_plugin->toolTip().isEmpty());
    // The widget Designer places is of the class the entry names.
    QCOMPARE(QString::fromLatin1(m_widget->metaObject()->className()), m_plugin->name());
}

void TestDesignerPlugin::domXmlNamesTheClassOfTheInclude() {
    QXmlStreamReader xml(m_plugin->domXml());
    QString widgetClass, customClass, header, location;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"widget" && widgetClass.isEmpty())
            widgetClass = xml.attributes().value(QLatin1String("class")).toString();
        else if (xml.name() == u"class")
            customClass = xml.readElementText();
        else if (xml.name() == u"header") {
            location = xml.attributes().value(QLatin1String("location")).toString();
            header = xml.readElementText();
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(widgetClass, m_plugin->name());
    QCOMPARE(customClass, m_plugin->name());
    QCOMPARE(header, m_plugin->includeFile());
    QCOMPARE(location, QStringLiteral("global"));
}

QList<QMetaProperty> TestDesignerPlugin::designableProperties() const {
    const QMetaObject* meta = m_widget->metaObject();
    QList<QMetaProperty> properties;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isDesignable() && property.isWritable())
            properties << property;
    }
    return properties;
}

// A property of a type without a table would go unchecked.
void TestDesignerPlugin::everyDesignablePropertyHasATable() {
    const QList<QMetaProperty> properties = designableProperties();
    QVERIFY(properties.size() >= 20);
    QStringList untested;
    for (const QMetaProperty& property : properties) {
        if (valuesFor(property).size() < 2)
            untested << QStringLiteral("%1 (%2)").arg(property.name(), property.typeName());
    }
    QVERIFY2(untested.isEmpty(), qPrintable(untested.join(", ")));
}

// Each value of a property's table, written after another one of the table, reads back.
void TestDesignerPlugin::propertyWrittenAndReadBack_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("value");
    for (const QMetaProperty& property : designableProperties()) {
        const QVariantList values = valuesFor(property);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values[i];
            QTest::addRow("%s = %s", property.name(), qPrintable(value.toString()))
                << QByteArray(property.name()) << values[(i + 1) % values.size()] << value;
        }
    }
}

void TestDesignerPlugin::propertyWrittenAndReadBack() {
    QFETCH(QByteArray, name);
    QFETCH(QVariant, before);
    QFETCH(QVariant, value);
    const QMetaObject* meta = m_widget->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(name));
    QVERIFY(property.write(m_widget.get(), before));
    QCOMPARE(comparable(property, property.read(m_widget.get())), comparable(property, before));
    QVERIFY(property.write(m_widget.get(), value));
    QCOMPARE(comparable(property, property.read(m_widget.get())), comparable(property, value));
}

QTEST_MAIN(TestDesignerPlugin)
#include "tst_designerplugin.moc"
