// The model fuzzer's checks: the tree against a well-behaved model in every loaded branch, the
// selection against the selection model's current index, the expansion kept across a layout
// change, and an empty tree once the shown model is destroyed.

#include "modelfuzzer.h"

#include <QItemSelectionModel>

using namespace OndoTreeView;

namespace modelfuzz {

// Keeps just the first failure, with the report as it stood at that moment, and hands `ok` back so
// that callers can chain checks with && and stop early. The message is built by the caller even
// when the check holds, so its expressions must be fit to evaluate in both cases.
bool ModelFuzzer::Expect(bool ok, const QString& what) {
    if (!ok && m_failure.isEmpty())
        m_failure = QStringLiteral("%1\n%2").arg(what, Report());
    return ok;
}

// Reading rows and data calls into the model, so m_quiet is held meanwhile: React() does nothing
// while it is above zero, and describing an index changes nothing.
QString ModelFuzzer::Describe(const QModelIndex& index) const {
    const Quiet quiet(m_quiet);
    if (!index.isValid())
        return QStringLiteral("the root");
    if (index.model() != Shown())
        return QStringLiteral("an index of another model");
    QStringList rows;
    // Walks up to the top and puts each row in front: row 2 under top-level row 0 reads "0.2".
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        rows.prepend(QString::number(i.row()));
    return QStringLiteral("row %1 ('%2')").arg(rows.join(QLatin1Char('.')), index.data().toString());
}

bool ModelFuzzer::CheckAll() {
    ++m_checks;
    if (m_modelGone)
        return CheckEmptyAfterModelGone();
    if (!m_tree || !m_adapter)
        return true;
    if (!WellBehaved()) {
        // Whatever the model did, the adapter's answers stay safe to ask for and the tree to draw.
        for (int r = 0; m_tree && m_adapter && r < std::min(m_tree->rowCount(), 30); ++r) {
            const Node node = m_tree->nodeAtRow(r);
            const QModelIndex index = m_adapter->indexOf(node);
            // Each call into the adapter can reach the model, whose reactions may delete the view,
            // so the pointers are tested again before the next use.
            if (m_adapter)
                m_adapter->nodeOf(index);
            if (m_adapter)
                m_adapter->isLoaded(index);
        }
        if (m_tree)
            m_tree->viewport()->repaint();
        return true;
    }
    // Stops at the first failed check. Expansion is compared after steps that set m_layoutStep,
    // such as sorts and changes of the proxy's filter.
    return CheckAgreement() && CheckSelection() && (!m_layoutStep || CheckExpansionKept());
}

bool ModelFuzzer::CheckEmptyAfterModelGone() {
    if (!m_tree || !m_adapter)
        return true;
    return Expect(m_adapter->model() == nullptr,
                  QStringLiteral("the adapter still names a destroyed model")) &&
           Expect(m_tree->topLevelNodeCount() == 0,
                  QStringLiteral("%1 rows are left of a destroyed model").arg(m_tree->topLevelNodeCount()));
}

bool ModelFuzzer::CheckAgreement() {
    if (!m_tree || !m_adapter)
        return true;
    if (!Expect(m_adapter->model() == Shown(), QStringLiteral("the adapter shows another model")))
        return false;
    const QModelIndex root = m_adapter->rootIndex();
    // An invalid root index usually stands for the model's top level. m_rootSet tells that apart
    // from a root row that has since been removed, where the tree must be empty.
    if (m_rootSet && !root.isValid())
        return Expect(
            m_tree->topLevelNodeCount() == 0,
            QStringLiteral("the root row is gone, and %1 rows are shown").arg(m_tree->topLevelNodeCount()));
    if (!Shown())
        return Expect(m_tree->topLevelNodeCount() == 0, QStringLiteral("rows shown without a model"));
    // A null Node stands for the top level, as the root index does on the model's side.
    return Expect(m_adapter->isLoaded(root), QStringLiteral("the top level is not loaded")) &&
           CheckBranch(Node(), root, 0);
}

bool ModelFuzzer::CheckBranch(const Node& parent, const QModelIndex& index, int depth) {
    QAbstractItemModel* model = Shown();
    const int rows = model->rowCount(index);
    const int nodes = parent.isNull() ? m_tree->topLevelNodeCount() : parent.childCount();
    // The counts must agree before the loop, which takes both child nodes and child indexes by the
    // same row number.
    if (!Expect(rows == nodes, QStringLiteral("%1 has %2 rows in the model and %3 nodes in the tree")
                                   .arg(Describe(index))
                                   .arg(rows)
                                   .arg(nodes)))
        return false;
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = model->index(r, 0, index);
        const Node node = parent.isNull() ? m_tree->topLevelNode(r) : parent.child(r);
        const QString where = Describe(child);
        if (!Expect(node.text() == child.data().toString(),
                    QStringLiteral("%1 shows '%2'").arg(where, node.text())))
            return false;
        // An invalid value means the row has no check box. With one, the node must be checked
        // exactly when the state is Qt::Checked, so a partially checked row has to show as
        // unchecked.
        const QVariant check = child.data(Qt::CheckStateRole);
        if (check.isValid()) {
            if (!Expect(!node.isCheckBoxHidden() &&
                            node.isChecked() == (check.value<Qt::CheckState>() == Qt::Checked),
                        QStringLiteral("%1 shows its check state %2 as %3")
                            .arg(where)
                            .arg(check.toInt())
                            .arg(node.isCheckBoxHidden() ? "no box"
                                 : node.isChecked()      ? "checked"
                                                         : "unchecked")))
                return false;
        } else if (!Expect(node.isCheckBoxHidden(),
                           QStringLiteral("%1 shows a check box it has not").arg(where))) {
            return false;
        }
        // The mapping must hold both ways: from node to index, and from that index back to the
        // same node.
        if (!Expect(m_adapter->indexOf(node) == child, QStringLiteral("indexOf() of the node of %1 is %2")
                                                           .arg(where, Describe(m_adapter->indexOf(node)))) ||
            !Expect(m_adapter->nodeOf(child) == node,
                    QStringLiteral("nodeOf() of %1 is another node").arg(where)))
            return false;
        // Recursion goes into loaded branches alone, so that checking does not demand nodes of a
        // branch nobody opened. An unloaded row must have no nodes yet, but must offer them if the
        // model has children there.
        if (m_adapter->isLoaded(child)) {
            if (!CheckBranch(node, child, depth + 1))
                return false;
        } else if (!Expect(node.childCount() == 0, QStringLiteral("%1 is not loaded and has %2 nodes")
                                                       .arg(where)
                                                       .arg(node.childCount())) ||
                   !Expect(!model->hasChildren(child) || node.childrenOnDemand(),
                           QStringLiteral("%1 has rows in the model, and its node offers none").arg(where))) {
            return false;
        }
    }
    return true;
}

bool ModelFuzzer::CheckSelection() {
    if (!m_tree || !m_adapter)
        return true;
    QItemSelectionModel* selection = m_adapter->selectionModel();
    if (!selection)
        return true;
    const QModelIndex current = selection->currentIndex();
    // The current index counts when it lies below the root index.
    const QModelIndex root = m_adapter->rootIndex();
    bool below = false;
    // Climbs from the current index until a parent equals the root. With an invalid root, a
    // top-level row matches at once, since its parent is invalid too. An invalid current index
    // leaves `below` false.
    for (QModelIndex i = current; i.isValid() && !below; i = i.parent())
        below = i.parent() == root;
    // A root row that is gone also reads as an invalid index, which would make every valid current
    // index count as below it.
    below = below && (!m_rootSet || root.isValid());
    const Node selected = m_tree->selectedNode();
    if (!below)
        return Expect(selected.isNull(), QStringLiteral("'%1' is selected, and the current index is %2")
                                             .arg(selected.text(), Describe(current)));
    // The current index may be in another column, while nodes map to column 0, so its sibling
    // there is compared.
    return Expect(
        m_adapter->indexOf(selected) == current.siblingAtColumn(0),
        QStringLiteral("%1 is selected in the tree, and the current index is %2")
            .arg(selected.isNull() ? QStringLiteral("nothing") : Describe(m_adapter->indexOf(selected)),
                 Describe(current)));
}

void ModelFuzzer::NoteExpansion() {
    m_expanded.clear();
    if (!m_tree || !m_adapter)
        return;
    // Walks the nodes with a stack of its own. Open nodes with children are kept as persistent
    // indexes, which follow their rows when the layout changes, where row numbers would not.
    std::vector<Node> todo;
    for (int i = 0; i < m_tree->topLevelNodeCount(); ++i)
        todo.push_back(m_tree->topLevelNode(i));
    while (!todo.empty()) {
        const Node node = todo.back();
        todo.pop_back();
        if (node.isExpanded() && node.childCount() > 0)
            m_expanded.emplace_back(m_adapter->indexOf(node));
        for (int i = 0; i < node.childCount(); ++i)
            todo.push_back(node.child(i));
    }
}

bool ModelFuzzer::CheckExpansionKept() {
    for (const QPersistentModelIndex& index : m_expanded) {
        // A row that was filtered out or removed leaves its persistent index invalid, and there is
        // nothing to compare. Rows without a node, or whose node has no children now, pass below
        // as well.
        if (!index.isValid())
            continue;
        const Node node = m_adapter->nodeOf(index);
        if (!Expect(node.isNull() || node.childCount() == 0 || node.isExpanded(),
                    QStringLiteral("%1 was open and is closed after the layout change").arg(Describe(index))))
            return false;
    }
    return true;
}

} // namespace modelfuzz
