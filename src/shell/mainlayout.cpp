// The main window's layout. Places and sums are single precision where the controls take them so,
// the column figures 32-bit integers rounded half to even; every right-hand value is read back from
// the control at the moment of its step, so each column starts one margin after the previous tree's
// right edge as the container reports it.

#include "shell/mainlayout.h"

#include "platform/controls/controls.h"
#include "platform/forms/screen.h"
#include "platform/runtime/arith.h"
#include "platform/runtime/errors.h"
#include "treecontrol/treeview.h"

#include <cmath>
#include <exception>
#include <limits>

namespace {

// Runs one placement step; a step that fails is skipped and the layout goes on.
template <class F> void Step(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

MainColumns MainColumnSizes(double clientWidth, double clientHeight, double margin, double treeTop,
                            double twipsPerPixelX) {
    MainColumns c;
    c.W = platform::RoundToInt32(clientWidth - 5.0 * margin) / 4;
    if (128.0 * twipsPerPixelX > c.W)
        c.W = platform::RoundToInt32(128.0 * twipsPerPixelX);
    c.H = platform::RoundToInt32(clientHeight - 2.0 * treeTop);
    return c;
}

void LayOutMainWindow(const MainLayoutControls& c, double clientWidth, double clientHeight) {
    ondo::TreeView& tvwDemo = *c.trees[0];
    const double margin = tvwDemo.Left();
    const MainColumns cols =
        MainColumnSizes(clientWidth, clientHeight, margin, tvwDemo.Top(), platform::TwipsPerPixelX());
    const float m = static_cast<float>(margin);
    auto f = [](double v) {
        return static_cast<float>(v);
    };

    Step([&] { tvwDemo.Move(f(tvwDemo.Left()), f(tvwDemo.Top()), cols.W, cols.H); });
    Step([&] { c.labels[0]->Move(f(tvwDemo.Left()), f(c.labels[0]->Top()), cols.W); });
    for (int i = 1; i < 4; ++i) {
        ondo::TreeView& prev = *c.trees[i - 1];
        ondo::TreeView& tree = *c.trees[i];
        Step([&] {
            const float left = f(prev.Left()) + f(prev.Width()) + m;
            tree.Move(left, f(tvwDemo.Top()), cols.W, cols.H);
        });
        Step([&] { c.labels[i]->Move(f(tree.Left()), f(c.labels[0]->Top()), cols.W); });
    }
    // One pixel below the trees.
    Step([&] {
        const float py = f(platform::TwipsPerPixelY());
        c.cmdNewInstance->SetTop(f(tvwDemo.Top()) + f(tvwDemo.Height()) + py);
    });
    Step([&] { c.cmdClear->SetTop(c.cmdNewInstance->Top()); });
    Step([&] { c.cmdRepopulate->SetTop(c.cmdNewInstance->Top()); });
    Step([&] {
        ondo::TreeView& tvwHistory = *c.trees[3];
        c.chkHistory->Move(f(tvwHistory.Left()), f(c.cmdNewInstance->Top()), f(tvwHistory.Width()));
    });
}
