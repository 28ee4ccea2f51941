// Every second of the years 2024 to 2026 in a tree view: years, their months, the months' days,
// the days' hours and the hours' 3600 seconds, 94,694,400 seconds in all. No row is stored: a row
// source computes each caption from the row's place when the tree shows it, and a branch gets its
// rows (setVirtualChildren()) only when it is first opened. Opening a branch or scrolling through
// an hour costs the same whichever of the 10^8 seconds it shows.
//
// Usage: virtual-example [--open YYYY-MM-DDTHH] [--quit]
//   --open opens the branches down to that hour and selects its first second; --quit prints the
//   rows shown and exits (0 when the selected second is among them).
#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimer>
#include <array>
#include <cstdio>

namespace {

using OndoTreeView::Node;

constexpr int kFirstYear = 2024;
constexpr int kYears = 3;

// The place of a row's parent: the positions of its ancestors from the top level down, so a day's
// children know their year, month and day.
struct Place {
    int depth = 0; // 0: the top level (years), 1: a year's months, ... 4: an hour's seconds
    std::array<int, 4> at{};
};

Place PlaceOfChildren(const Node& parent) {
    Place place;
    std::array<int, 4> upwards{};
    for (Node n = parent; !n.isNull(); n = n.parent())
        upwards[static_cast<std::size_t>(place.depth++)] = n.position();
    for (int i = 0; i < place.depth; ++i)
        place.at[static_cast<std::size_t>(i)] = upwards[static_cast<std::size_t>(place.depth - 1 - i)];
    return place;
}

QDate DayOf(const Place& place) {
    return QDate(kFirstYear + place.at[0], place.at[1] + 1, place.at[2] + 1);
}

// How many rows a branch shows: three years, twelve months, the month's days, 24 hours, 3600 seconds.
int ChildCount(const Place& place) {
    switch (place.depth) {
    case 0:
        return kYears;
    case 1:
        return 12;
    case 2:
        return QDate(kFirstYear + place.at[0], place.at[1] + 1, 1).daysInMonth();
    case 3:
        return 24;
    default:
        return 3600;
    }
}

class SecondsSource final : public OndoTreeView::RowSource {
public:
    void row(const Node& parent, int position, Row& row) const override {
        const Place place = PlaceOfChildren(parent);
        const QLocale c = QLocale::c();
        row.hasChildren = place.depth < 4;
        switch (place.depth) {
        case 0:
            row.text = QString::number(kFirstYear + position);
            break;
        case 1:
            row.text = c.standaloneMonthName(position + 1);
            break;
        case 2: {
            const QDate day(kFirstYear + place.at[0], place.at[1] + 1, position + 1);
            row.text = c.toString(day, QStringLiteral("yyyy-MM-dd, dddd"));
            break;
        }
        case 3:
            row.text = QStringLiteral("%1:00 to %1:59").arg(position, 2, 10, QLatin1Char('0'));
            break;
        default: {
            // The date and the time of day apart: a calendar's seconds, with no time zone to skip
            // or repeat an hour.
            const QTime time(place.at[3], position / 60, position % 60);
            row.text = c.toString(DayOf(place), QStringLiteral("yyyy-MM-dd ")) +
                       c.toString(time, QStringLiteral("HH:mm:ss"));
            break;
        }
        }
    }
};

// Opens the year, month, day and hour of `hour` (YYYY-MM-DDTHH) and selects its first second; the
// null node when that is no hour of the three years.
Node OpenHour(OndoTreeView::TreeView& tree, const QString& hour) {
    const QDate date = QDate::fromString(hour.left(10), Qt::ISODate);
    bool isNumber = false;
    const int h = hour.mid(11).toInt(&isNumber);
    if (hour.size() != 13 || hour[10] != QLatin1Char('T') || !isNumber || h < 0 || h > 23 ||
        !date.isValid() || date.year() < kFirstYear || date.year() >= kFirstYear + kYears)
        return {};
    Node node = tree.topLevelNode(date.year() - kFirstYear);
    for (const int position : {date.month() - 1, date.day() - 1, h, 0}) {
        node.setExpanded(true);
        node = node.child(position);
    }
    node.setSelected(true);
    tree.scrollTo(node, OndoTreeView::TreeView::PositionAtCenter);
    return node;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype openAt = args.indexOf(QStringLiteral("--open"));
    const bool quit = args.contains(QStringLiteral("--quit"));

    // The source outlives the tree: declared before it.
    SecondsSource source;
    OndoTreeView::TreeView tree;
    tree.setWindowTitle(QStringLiteral("Three Years of Seconds"));
    tree.resize(420, 600);
    // A branch's rows, given when it first opens; the source computes them as they are shown.
    QObject::connect(&tree, &OndoTreeView::TreeView::fetchChildren, &tree, [&](const Node& node) {
        tree.setVirtualChildren(node, &source, ChildCount(PlaceOfChildren(node)));
    });
    tree.setVirtualChildren({}, &source, kYears);

    // Shown first, so that the tree knows its height when it centres the opened hour.
    tree.show();
    Node selected;
    if (openAt >= 0 && openAt + 1 < args.size()) {
        selected = OpenHour(tree, args[openAt + 1]);
        if (selected.isNull()) {
            std::fprintf(stderr, "virtual-example: no such hour in %d to %d: %s\n", kFirstYear,
                         kFirstYear + kYears - 1, qPrintable(args[openAt + 1]));
            return 2;
        }
    }
    if (quit) {
        // From the event loop, the window shown and laid out: the rows in view, then whether the
        // selection is among them.
        QTimer::singleShot(0, &tree, [&] {
            const int first = tree.rowOf(tree.firstVisibleNode());
            const int last = tree.rowOf(tree.lastVisibleNode());
            for (int row = first; row >= 0 && row <= last; ++row)
                std::printf("%s\n", qPrintable(tree.nodeAtRow(row).text()));
            const int at = tree.rowOf(tree.selectedNode());
            const bool shown = !selected.isNull() && at >= first && at <= last;
            std::printf("virtual-example: %d rows open, selected \"%s\"%s\n", tree.rowCount(),
                        qPrintable(tree.selectedNode().text()),
                        shown || selected.isNull() ? "" : ", NOT in view");
            std::fflush(stdout);
            QCoreApplication::exit(shown || selected.isNull() ? 0 : 1);
        });
    }
    return app.exec();
}
