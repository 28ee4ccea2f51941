// The Designer plugin as Designer meets it: loaded through QPluginLoader from the staging prefix
// (TVD_DESIGNER_PLUGIN, below TVD_STAGED_PREFIX), its widget-box entry and form XML, and every
// designable property of the tree view written and read back through the meta-object, as the
// property editor does; the sample rows of a tree made for Designer, and the property sheet that
// tells an unset colour from a set one. This test does not link the control: the plugin brings the
// staged library, and the tree is read through its properties and its accessible rows.
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionFactory>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QAccessible>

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

// A Designer core with an extension manager, as Designer hands one to the plugins it initialises.
class DesignerCore : public QDesignerFormEditorInterface {
public:
    DesignerCore() { setExtensionManager(new QExtensionManager(this)); }
};

// Stands in for Designer's own property sheet: the object's properties, a changed flag per
// property that only setChanged() sets, and a reset that writes back the value read when the
// sheet was made.
class StandInSheet : public QObject, public QDesignerPropertySheetExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerPropertySheetExtension)
public:
    StandInSheet(QObject* object, QObject* parent) : QObject(parent), m_object(object) {
        const QMetaObject* meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i)
            m_initial << meta->property(i).read(object);
        m_changed.resize(m_initial.size());
    }
    int count() const override { return int(m_initial.size()); }
    int indexOf(const QString& name) const override {
        return m_object->metaObject()->indexOfProperty(qPrintable(name));
    }
    QString propertyName(int i) const override {
        return QString::fromLatin1(m_object->metaObject()->property(i).name());
    }
    QString propertyGroup(int) const override { return QString(); }
    void setPropertyGroup(int, const QString&) override {}
    bool hasReset(int) const override { return true; }
    bool reset(int i) override {
        setProperty(i, m_initial[i]);
        m_changed[i] = false;
        return true;
    }
    bool isVisible(int) const override { return true; }
    void setVisible(int, bool) override {}
    bool isAttribute(int) const override { return false; }
    void setAttribute(int, bool) override {}
    QVariant property(int i) const override { return m_object->metaObject()->property(i).read(m_object); }
    void setProperty(int i, const QVariant& value) override {
        m_object->metaObject()->property(i).write(m_object, value);
    }
    bool isChanged(int i) const override { return m_changed[i]; }
    void setChanged(int i, bool changed) override { m_changed[i] = changed; }
    bool isEnabled(int) const override { return true; }

private:
    QObject* m_object;
    QVariantList m_initial;
    QList<bool> m_changed;
};

class StandInSheetFactory : public QExtensionFactory {
public:
    using QExtensionFactory::QExtensionFactory;

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override {
        return iid == Q_TYPEID(QDesignerPropertySheetExtension) ? new StandInSheet(object, parent) : nullptr;
    }
};

// The captions of the rows a tree shows, top to bottom, as assistive technology reads them.
QStringList shownRows(QWidget* tree) {
    QStringList rows;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(tree);
    for (int i = 0; table && i < table->childCount(); ++i)
        rows << table->child(i)->text(QAccessible::Name);
    return rows;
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
    void sampleRowsOnlyForDesigner();
    void colourUnsetUntilSet_data();
    void colourUnsetUntilSet();
    void otherPropertiesFollowDesignersSheet();

private:
    // The tree view's own designable, writable properties (not those of its base classes).
    QList<QMetaProperty> designableProperties() const;

    QPluginLoader m_loader;
    QDesignerCustomWidgetInterface* m_plugin = nullptr;
    std::unique_ptr<QWidget> m_widget;
    // Made by the plugin after Designer's core initialised it, with that core's property sheet.
    DesignerCore m_core;
    std::unique_ptr<QWidget> m_designWidget;
    QDesignerPropertySheetExtension* m_sheet = nullptr;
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

    // Designer registers its own property sheet before it initialises the plugins.
    m_core.extensionManager()->registerExtensions(new StandInSheetFactory(m_core.extensionManager()),
                                                  Q_TYPEID(QDesignerPropertySheetExtension));
    m_plugin->initialize(&m_core);
    QVERIFY(m_plugin->isInitialized());
    m_designWidget.reset(m_plugin->createWidget(nullptr));
    QVERIFY(m_designWidget);
    m_sheet = qt_extension<QDesignerPropertySheetExtension*>(m_core.extensionManager(), m_designWidget.get());
    QVERIFY(m_sheet);
    QVERIFY2(!dynamic_cast<StandInSheet*>(m_sheet), "the tree has Designer's sheet, not its own");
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

// The tree Designer places shows sample rows, expanded where they have children; one made without
// Designer's core (as a form loaded at run time makes it) shows none.
void TestDesignerPlugin::sampleRowsOnlyForDesigner() {
    QCOMPARE(shownRows(m_designWidget.get()),
             QStringList({"Node 1", "Node 1.1", "Node 1.2", "Node 2", "Node 3"}));
    QCOMPARE(shownRows(m_widget.get()), QStringList());
}

void TestDesignerPlugin::colourUnsetUntilSet_data() {
    QTest::addColumn<QByteArray>("name");
    const QMetaObject* meta = m_designWidget->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.metaType() == QMetaType::fromType<QColor>())
            QTest::newRow(property.name()) << QByteArray(property.name());
    }
}

// A colour left at its default reads unchanged and shows the colour it is drawn in; set through the
// property editor (even to that same colour) it reads changed; reset, or the setting undone, it is
// unset again: unchanged, and drawn in the palette's colour, whatever the palette.
void TestDesignerPlugin::colourUnsetUntilSet() {
    QFETCH(QByteArray, name);
    const int index = m_sheet->indexOf(QString::fromLatin1(name));
    QVERIFY(index >= 0);
    QVERIFY(m_sheet->hasReset(index));
    const QVariant drawn = m_designWidget->property(name);
    QPalette other = m_designWidget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        other.setColor(QPalette::ColorRole(role), QColor(1, 2, 3 + role));
    auto unset = [&] {
        if (m_sheet->isChanged(index) || m_sheet->property(index) != drawn)
            return false;
        m_designWidget->setPalette(other);
        const bool follows = m_sheet->property(index) != drawn && !m_sheet->isChanged(index);
        m_designWidget->setPalette(QPalette());
        return follows && m_sheet->property(index) == drawn;
    };
    QVERIFY(unset());

    enum Back { Reset, Undo };
    for (const QVariant& value : {QVariant(QColor(12, 34, 56)), drawn}) {
        for (Back back : {Reset, Undo}) {
            // The property editor writes the value, then marks it changed.
            m_sheet->setProperty(index, value);
            m_sheet->setChanged(index, true);
            QVERIFY(m_sheet->isChanged(index));
            QCOMPARE(m_designWidget->property(name), value);
            if (back == Reset) {
                QVERIFY(m_sheet->reset(index));
            } else {
                // Undo writes the value from before and marks it unchanged again.
                m_sheet->setProperty(index, drawn);
                m_sheet->setChanged(index, false);
            }
            QVERIFY2(unset(), back == Reset ? "after a reset" : "after an undo");
        }
    }
}

// Any property but the colours keeps Designer's own changed state.
void TestDesignerPlugin::otherPropertiesFollowDesignersSheet() {
    const int index = m_sheet->indexOf(QStringLiteral("checkBoxes"));
    QVERIFY(index >= 0);
    QVERIFY(!m_sheet->isChanged(index));
    m_sheet->setProperty(index, true);
    QVERIFY(!m_sheet->isChanged(index));
    m_sheet->setChanged(index, true);
    QVERIFY(m_sheet->isChanged(index));
    QVERIFY(m_sheet->reset(index));
    QCOMPARE(m_designWidget->property("checkBoxes"), QVariant(false));
    QVERIFY(!m_sheet->isChanged(index));
}

QTEST_MAIN(TestDesignerPlugin)
#include "tst_designerplugin.moc"
