#pragma once
// The main window's layout, run at every Resize: four equal tree columns filling the client area,
// each caption label stretched over its tree, the buttons and the check box just below the trees.

#include <array>
#include <cstdint>

namespace ondo {
class TreeView;
}
namespace platform {
class Label;
class CommandButton;
class CheckBox;
} // namespace platform

// The controls the layout places, in their columns' order from left to right.
struct MainLayoutControls {
    std::array<ondo::TreeView*, 4> trees{};   // tvwDemo, tvwColours, tvwNumbers, tvwHistory
    std::array<platform::Label*, 4> labels{}; // lblInfo(0)..(3)
    platform::CommandButton* cmdNewInstance = nullptr;
    platform::CommandButton* cmdClear = nullptr;
    platform::CommandButton* cmdRepopulate = nullptr;
    platform::CheckBox* chkHistory = nullptr;
};

// The column width W and tree height H for a client area, all in twips: W is (client width - 5
// margins) rounded half to even, then divided by 4 with the remainder dropped, and never below 128
// pixels; H is (client height - 2 tree tops) rounded half to even, without a lower bound.
struct MainColumns {
    std::int32_t W = 0;
    std::int32_t H = 0;
};
MainColumns MainColumnSizes(double clientWidth, double clientHeight, double margin, double treeTop,
                            double twipsPerPixelX);

// Lays the controls out for a client area of clientWidth x clientHeight twips. Each placement reads
// back what the controls report after the earlier ones; a placement that fails is skipped.
void LayOutMainWindow(const MainLayoutControls& controls, double clientWidth, double clientHeight);
