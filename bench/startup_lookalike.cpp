// The start-up benchmark's peer: what a Qt developer would write for this program's two windows
// with stock widgets. A main window of the same size with four labelled QTreeWidgets (uniform row
// heights) filled as the program fills its trees, with themed icons, the same fonts and per-item
// colours, three buttons and a check box; and an events window with its QTreeWidget. Both shown at
// once, as the program shows its two.

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QWidget>
#include <array>

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kTreeTop = 360 / kTwipsPerPixel;
constexpr int kTreeWidth = 2655 / kTwipsPerPixel;
constexpr int kTreeHeight = 3255 / kTwipsPerPixel;
constexpr int kColumnLefts[4] = {60 / kTwipsPerPixel, 2820 / kTwipsPerPixel, 5580 / kTwipsPerPixel,
                                 8340 / kTwipsPerPixel};

QFont DesignFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

// The icons the program's trees show come from the desktop's icon theme; without a desktop that
// names one, Adwaita, as the program falls back to.
using Icons = std::array<QIcon, 6>;
Icons ThemedIcons() {
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    return {
        QIcon::fromTheme(QStringLiteral("folder")),     QIcon::fromTheme(QStringLiteral("text-x-generic")),
        QIcon::fromTheme(QStringLiteral("user-home")),  QIcon::fromTheme(QStringLiteral("computer")),
        QIcon::fromTheme(QStringLiteral("user-trash")), QIcon::fromTheme(QStringLiteral("user-desktop"))};
}

enum class Kind { Demo, Colours, Numbers, History };

// One population, as the program's: a top node, ten sub-items, two to seven children each.
void Populate(QTreeWidget& tree, Kind kind, const Icons& icons, QRandomGenerator& random) {
    auto icon = [&] {
        return icons[random.bounded(static_cast<int>(icons.size()))];
    };
    QFont italic(QStringLiteral("Times New Roman"));
    italic.setPointSizeF(10);
    italic.setItalic(true);
    auto* top = new QTreeWidgetItem; // owned by the tree once added
    top->setText(0, QStringLiteral("Test Top"));
    top->setIcon(0, icon());
    if (kind == Kind::Demo) {
        QFont bold = tree.font();
        bold.setBold(true);
        top->setFont(0, bold);
        top->setBackground(0, QColor(0xFA, 0xFB, 0xB7));
    }
    const QIcon subIcon = icon();
    for (int i = 1; i <= 10; ++i) {
        auto* sub = new QTreeWidgetItem(top); // owned by its top node
        sub->setText(0, QStringLiteral("Sub-item %1").arg(i));
        sub->setIcon(0, subIcon);
        if (kind == Kind::Demo) {
            sub->setBackground(0, i % 2 ? QColor(0xB7, 0xE6, 0xAA) : QColor(0xE2, 0xE3, 0x95));
            sub->setFont(0, italic);
        }
        if (kind == Kind::Colours)
            sub->setCheckState(0, Qt::Unchecked);
        const int children = random.bounded(2, 8);
        if (kind == Kind::Numbers)
            sub->setText(0, sub->text(0) + QStringLiteral("  (%1)").arg(children));
        const QIcon childIcon = icon();
        for (int j = 1; j <= children; ++j) {
            auto* child = new QTreeWidgetItem(sub); // owned by its sub-item
            child->setText(0, QStringLiteral("Sub-item %1, child %2").arg(i).arg(j));
            child->setIcon(0, childIcon);
            if (kind == Kind::Colours)
                child->setCheckState(0, Qt::Unchecked);
        }
    }
    tree.addTopLevelItem(top);
    if (kind != Kind::History)
        tree.expandAll();
}

void SetUpTree(QTreeWidget& tree) {
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("folder")));
    QRandomGenerator random(1);
    const Icons icons = ThemedIcons();

    QWidget main;
    main.setWindowTitle(QStringLiteral("Tree Demonstration"));
    main.setFont(DesignFont());
    main.resize(739, 282); // the program's main window's client area
    const QString captions[4] = {QStringLiteral(" Per-Item Formatting"),
                                 QStringLiteral(" Global Colours and Checkboxes"),
                                 QStringLiteral(" Item Numbering"), QStringLiteral(" History Style")};
    const Kind kinds[4] = {Kind::Demo, Kind::Colours, Kind::Numbers, Kind::History};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(captions[i], &main); // owned by the window
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::Mid);
        label->setGeometry(kColumnLefts[i], 4, kTreeWidth, 17);
        auto* tree = new QTreeWidget(&main); // owned by the window
        SetUpTree(*tree);
        tree->setGeometry(kColumnLefts[i], kTreeTop, kTreeWidth, kTreeHeight);
        if (kinds[i] == Kind::Colours) {
            QPalette pal = tree->palette();
            pal.setColor(QPalette::Base, Qt::black);
            pal.setColor(QPalette::Text, QColor(0x60, 0x90, 0x30));
            tree->setPalette(pal);
        }
        for (int n = 0; n < (kinds[i] == Kind::History ? 6 : 1); ++n)
            Populate(*tree, kinds[i], icons, random);
    }
    const int buttonTop = kTreeTop + kTreeHeight + 1;
    const QString buttons[3] = {QStringLiteral("&New..."), QStringLiteral("&Clear"),
                                QStringLiteral("&Repopulate")};
    for (int i = 0; i < 3; ++i)
        (new QPushButton(buttons[i], &main))
            ->setGeometry(4 + 84 * i, buttonTop, 77, 21);                  // owned by the window
    auto* history = new QCheckBox(QStringLiteral("&History Mode"), &main); // owned by the window
    history->setGeometry(kColumnLefts[3], buttonTop + 4, kTreeWidth, 13);
    history->setChecked(true);

    QWidget events;
    events.setWindowTitle(QStringLiteral("Events"));
    events.resize(3525 / kTwipsPerPixel, 3735 / kTwipsPerPixel);
    auto* log = new QTreeWidget(&events); // owned by the window
    SetUpTree(*log);
    log->setFont(DesignFont());
    log->setGeometry(4, 4, events.width() - 8, events.height() - 8);

    main.show();
    events.move(main.x(), main.y() + main.frameGeometry().height() + 40);
    events.show();
    return app.exec();
}
