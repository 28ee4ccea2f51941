// Linked check states: a toggle of a shown, expanded parent of 10^5 descendants (100 children of
// 1,000 children each) by code, with the paint after it. The control in LinkedChecks beside
// QTreeWidget whose items are Qt::ItemIsAutoTristate, set up as Qt's documentation advises (uniform
// row heights, the items built detached and then given to the widget), toggled by
// QTreeWidgetItem::setCheckState(). The subjects alternate in one run; each toggle is checked
// afterwards on a deep leaf and on the parent.

#include "bench/shownview.h"
#include "bench/workloads.h"
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

namespace bench {
namespace {

using OndoTreeView::Node;
using OndoTreeView::TreeView;

constexpr int kChildren = 100;
constexpr int kGrandchildren = 1000;
constexpr int kToggles = 40; // per run, an even number so the tree ends as it began

const QString kToggle1e5 = QStringLiteral("check_toggle_1e5");

// One shown tree whose top node is the parent toggled, counting its viewport's paints.
class CheckSubject : public ShownView {
public:
    virtual void Toggle(Qt::CheckState state) = 0;
    // The states of the parent and of one leaf deep below it.
    virtual Qt::CheckState ParentState() const = 0;
    virtual Qt::CheckState LeafState() const = 0;
};

class ControlSubject final : public CheckSubject {
public:
    ControlSubject() {
        m_tree.setCheckBoxes(true);
        m_tree.setCheckMode(TreeView::LinkedChecks);
        m_parent = m_tree.addNode(Node(), QString(), QStringLiteral("Everything"));
        for (int i = 0; i < kChildren; ++i) {
            const Node child =
                m_tree.addNode(m_parent, QString(), QStringLiteral("Part ") + QString::number(i));
            for (int j = 0; j < kGrandchildren; ++j)
                m_tree.addNode(child, QString(), QStringLiteral("Item ") + QString::number(j));
        }
        m_leaf = m_parent.child(kChildren / 2).child(kGrandchildren - 1);
        m_parent.setExpanded(true);
        Show(&m_tree);
    }
    void Toggle(Qt::CheckState state) override { m_parent.setCheckState(state); }
    Qt::CheckState ParentState() const override { return m_parent.checkState(); }
    Qt::CheckState LeafState() const override { return m_leaf.checkState(); }

private:
    TreeView m_tree;
    Node m_parent;
    Node m_leaf;
};

class TreeWidgetSubject final : public CheckSubject {
public:
    TreeWidgetSubject() {
        m_view.setUniformRowHeights(true);
        m_view.setHeaderHidden(true);
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        m_parent = new QTreeWidgetItem(QStringList{QStringLiteral("Everything")});
        m_parent->setFlags(flags | Qt::ItemIsAutoTristate);
        m_parent->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < kChildren; ++i) {
            auto* child =
                new QTreeWidgetItem(m_parent, QStringList{QStringLiteral("Part ") + QString::number(i)});
            child->setFlags(flags | Qt::ItemIsAutoTristate);
            child->setCheckState(0, Qt::Unchecked);
            for (int j = 0; j < kGrandchildren; ++j) {
                auto* leaf =
                    new QTreeWidgetItem(child, QStringList{QStringLiteral("Item ") + QString::number(j)});
                leaf->setFlags(flags);
                leaf->setCheckState(0, Qt::Unchecked);
            }
        }
        m_leaf = m_parent->child(kChildren / 2)->child(kGrandchildren - 1);
        m_view.addTopLevelItem(m_parent);
        m_parent->setExpanded(true);
        Show(&m_view);
    }
    void Toggle(Qt::CheckState state) override { m_parent->setCheckState(0, state); }
    Qt::CheckState ParentState() const override { return m_parent->checkState(0); }
    Qt::CheckState LeafState() const override { return m_leaf->checkState(0); }

private:
    QTreeWidget m_view;
    QTreeWidgetItem* m_parent = nullptr; // owned by the view
    QTreeWidgetItem* m_leaf = nullptr;
};

std::unique_ptr<CheckSubject> Make(SubjectKind kind) {
    if (kind == SubjectKind::TreeWidget)
        return std::make_unique<TreeWidgetSubject>();
    return std::make_unique<ControlSubject>();
}

// Toggles the parent on and off, each toggle with the frame after it; milliseconds per toggle.
Sample Toggles(Figures& figures, SubjectKind kind, CheckSubject& subject) {
    double ms = 0;
    int wrong = 0;
    int unpainted = 0;
    int done = 0;
    const PhaseClock clock;
    while (done < kToggles && !(done % 2 == 0 && clock.OverBudget(done))) {
        const Qt::CheckState state = done % 2 == 0 ? Qt::Checked : Qt::Unchecked;
        const int paints = subject.Paints();
        QElapsedTimer timer;
        timer.start();
        subject.Toggle(state);
        QApplication::processEvents();
        ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (subject.Paints() == paints)
            ++unpainted;
        if (subject.ParentState() != state || subject.LeafState() != state)
            ++wrong;
        ++done;
    }
    if (wrong > 0)
        figures.Flag(kToggle1e5, kind,
                     QStringLiteral("%1 of %2 toggles left the parent or a leaf in another state")
                         .arg(wrong)
                         .arg(done));
    if (unpainted > 0)
        figures.Flag(kToggle1e5, kind, QStringLiteral("%1 toggles scheduled no paint").arg(unpainted));
    return {ms / done, done < kToggles, done, kToggles};
}

} // namespace

void RunChecks(Figures& figures, const Options& options) {
    figures.Begin(
        {kToggle1e5,
         QStringLiteral("a linked toggle of a shown parent of %1 x %2 children by code, with the paint")
             .arg(kChildren)
             .arg(kGrandchildren),
         QStringLiteral("ms per toggle")});
    figures.SetGoal(kToggle1e5, QStringLiteral("best_peer"), 0.05);
    Alternate({SubjectKind::Control, SubjectKind::TreeWidget}, options.runs, [&](SubjectKind kind) {
        const std::unique_ptr<CheckSubject> subject = Make(kind);
        figures.Add(kToggle1e5, kind, Toggles(figures, kind, *subject));
    });
    figures.Print(kToggle1e5);
}

} // namespace bench
