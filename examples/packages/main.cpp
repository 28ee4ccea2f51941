// A package selection of about 3,000 packages in groups and sections. The check boxes are linked:
// checking a group checks every package in it at once, and a section with some packages checked
// shows a partly checked box. The filter box narrows the tree to the matching packages while it
// keeps the path to each of them open, and gives the expansion from before back when it is
// emptied. The find box steps through every package (Enter or F3 forwards, Shift+F3 backwards),
// opening collapsed groups on the way. The line below the tree counts the packages checked.
//
// Usage: packages-example [--check CAPTION | --filter TEXT | --clear-filter | --find TEXT]... [--quit]
//   --check checks the group, section or package with that caption; --filter types TEXT into the
//   filter box and --clear-filter empties it; --find finds the next node whose caption contains TEXT; --quit
//   prints what is shown and checked and exits (0 when every step found what it looked for).
#include "catalogue.h"

#include <OndoTreeView/find.h>
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace {

using OndoTreeView::Node;
using OndoTreeView::TreeView;

constexpr int kSizeRole = Qt::UserRole;

class PackageWindow : public QWidget {
public:
    PackageWindow() {
        setWindowTitle(QStringLiteral("Package Selection"));
        m_filter->setPlaceholderText(QStringLiteral("Filter packages"));
        m_filter->setClearButtonEnabled(true);
        m_find->setPlaceholderText(QStringLiteral("Find"));
        auto* next = new QPushButton(QStringLiteral("Find &Next"), this);
        auto* previous = new QPushButton(QStringLiteral("Find &Previous"), this);

        auto* bar = new QHBoxLayout;
        bar->addWidget(m_filter, 2);
        bar->addWidget(m_find, 1);
        bar->addWidget(next);
        bar->addWidget(previous);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        layout->addWidget(m_tree, 1);
        layout->addWidget(m_status);

        m_tree->setCheckBoxes(true);
        m_tree->setCheckMode(TreeView::LinkedChecks);
        fill();

        connect(m_filter, &QLineEdit::textChanged, this, &PackageWindow::filter);
        connect(m_find, &QLineEdit::returnPressed, this, [this] { find(true); });
        connect(next, &QPushButton::clicked, this, [this] { find(true); });
        connect(previous, &QPushButton::clicked, this, [this] { find(false); });
        auto* forwards = new QShortcut(QKeySequence::FindNext, this);
        connect(forwards, &QShortcut::activated, this, [this] { find(true); });
        auto* backwards = new QShortcut(QKeySequence::FindPrevious, this);
        connect(backwards, &QShortcut::activated, this, [this] { find(false); });
        // One toggle of a group raises one signal for the group and one per changed ancestor; the
        // count is redone once after them.
        connect(m_tree, &TreeView::checkStateChanged, this, [this] {
            if (!m_countQueued) {
                m_countQueued = true;
                QTimer::singleShot(0, this, &PackageWindow::count);
            }
        });
        count();
    }

    TreeView& tree() { return *m_tree; }
    QLineEdit& filterBox() { return *m_filter; }
    QLineEdit& findBox() { return *m_find; }
    // Finds the next (or previous) node whose caption contains the find box's text; false when
    // none does.
    bool find(bool forwards) {
        const QString text = m_find->text();
        if (text.isEmpty())
            return false;
        const Node found = forwards ? m_tree->findNext(text) : m_tree->findPrevious(text);
        if (found.isNull())
            m_status->setText(QStringLiteral("\"%1\" not found").arg(text));
        return !found.isNull();
    }
    // The packages checked and their size, counted now.
    void count() {
        m_countQueued = false;
        m_checked = 0;
        qint64 kib = 0;
        for (const Node& p : m_packages) {
            if (p.checkState() == Qt::Checked) {
                ++m_checked;
                kib += p.data(kSizeRole).toInt();
            }
        }
        m_checkedKiB = kib;
        m_status->setText(QStringLiteral("%1 of %2 packages checked, %3")
                              .arg(m_checked)
                              .arg(m_packages.size())
                              .arg(QLocale().formattedDataSize(kib * 1024)));
    }
    int checked() const { return m_checked; }
    qint64 checkedKiB() const { return m_checkedKiB; }
    int packageCount() const { return static_cast<int>(m_packages.size()); }

private:
    void fill() {
        for (const Group& g : MakeCatalogue()) {
            const Node group = m_tree->addNode({}, {}, g.name);
            for (const Section& s : g.sections) {
                const Node section = m_tree->addNode(group, {}, s.name);
                for (const Package& p : s.packages) {
                    // Package names are unique: each is the node's key.
                    const Node package = m_tree->addNode(section, p.name, p.name);
                    package.setToolTip(p.summary);
                    package.setData(kSizeRole, p.sizeKiB);
                    m_packages.push_back(package);
                }
            }
        }
    }
    void filter(const QString& text) {
        if (text.isEmpty())
            m_tree->clearFilter();
        else
            m_tree->setFilterText(text, Qt::MatchContains);
    }

    TreeView* m_tree = new TreeView(this);
    QLineEdit* m_filter = new QLineEdit(this);
    QLineEdit* m_find = new QLineEdit(this);
    QLabel* m_status = new QLabel(this);
    std::vector<Node> m_packages;
    int m_checked = 0;
    qint64 m_checkedKiB = 0;
    bool m_countQueued = false;
};

// The first node whose caption is `caption` exactly, collapsed branches included.
Node NodeCaptioned(TreeView& tree, const QString& caption) {
    for (const Node& n : tree.findNodes(caption, Qt::MatchExactly | Qt::MatchCaseSensitive))
        return n;
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PackageWindow window;
    // 640 x 720, or less on a screen too small for it.
    window.resize(QSize(640, 720).boundedTo(window.screen()->availableGeometry().size() * 0.9));

    // The steps of the command line, in order.
    const QStringList args = QApplication::arguments();
    bool allFound = true;
    bool quit = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--check") && hasValue) {
            const Node n = NodeCaptioned(window.tree(), args[++i]);
            allFound = n.setCheckState(Qt::Checked) && allFound;
        } else if (a == QLatin1String("--filter") && hasValue) {
            window.filterBox().setText(args[++i]);
        } else if (a == QLatin1String("--clear-filter")) {
            window.filterBox().clear();
        } else if (a == QLatin1String("--find") && hasValue) {
            window.findBox().setText(args[++i]);
            allFound = window.find(true) && allFound;
        } else if (a == QLatin1String("--quit")) {
            quit = true;
        } else {
            std::fprintf(
                stderr,
                "usage: packages-example [--check CAPTION | --filter TEXT | --clear-filter | --find TEXT]... "
                "[--quit]\n");
            return 2;
        }
    }
    window.show();
    if (!quit)
        return QApplication::exec();

    window.count();
    const Node current = window.tree().currentNode();
    std::printf("packages-example: %d rows shown, %d of %d packages checked (%lld KiB), current \"%s\"\n",
                window.tree().rowCount(), window.checked(), window.packageCount(),
                static_cast<long long>(window.checkedKiB()), qPrintable(current.text()));
    return allFound ? 0 : 1;
}
