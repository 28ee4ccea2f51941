#pragma once
// How a node without a key of its own is found again once its tree was rebuilt: by the way down
// from the top level, each step the node's position among its siblings and its caption. A step
// leads on only where the row at its position shows its caption, so a branch whose rows moved is
// not mistaken for another. The model adapter finds the expanded rows again after its model's
// reset by this rule, and a saved state (TreeView::restoreState()) finds its unkeyed nodes by it.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

struct PathStep {
    std::int32_t position = 0;
    QString caption;
};
using NodePath = std::vector<PathStep>;

// Whether the row at `position` showing `caption` (a string or a record's CharsView) is where
// `step` leads.
template <class Text> bool StepLeadsTo(const PathStep& step, std::int32_t position, const Text& caption) {
    return position == step.position && caption == QStringView(step.caption);
}

} // namespace OndoTreeView
