#pragma once
// The demonstration trees of one main window: the shared system image list and the sample paths
// (InitialiseImages), the generated sample hierarchy (PopulateTree), the window's load sequence,
// and the Repopulate, Clear and History Mode commands.

#include "platform/runtime/collection.h"
#include "sysimagelist/sysimagelist.h"
#include "treecontrol/node.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

namespace ondo {
class TreeView;
class ImageListControl;
} // namespace ondo
namespace platform {
class Form;
class CommandButton;
class CheckBox;
} // namespace platform

class DemoTrees : public QObject {
    Q_OBJECT
public:
    struct Controls {
        ondo::TreeView* tvwDemo = nullptr;
        ondo::TreeView* tvwColours = nullptr;
        ondo::TreeView* tvwNumbers = nullptr;
        ondo::TreeView* tvwHistory = nullptr;
        ondo::ImageListControl* ondoImageList1 = nullptr;
        platform::CommandButton* cmdClear = nullptr;
        platform::CommandButton* cmdRepopulate = nullptr;
        platform::CheckBox* chkHistory = nullptr;
    };
    // Connects the commands' buttons and check box, where given.
    explicit DemoTrees(const Controls& controls, QObject* parent = nullptr);
    ~DemoTrees() override;

    // The window's load: shows and paints the window, then configures and fills each tree while
    // it is hidden.
    void LoadSequence(platform::Form& window);

    // Creates m_cSysIml, gives its list to the four trees and collects the desktop's paths.
    void InitialiseImages();
    // Adds one sample hierarchy, keys numbered by lIndex, formatted for the tree given.
    void PopulateTree(ondo::TreeView& tvw, std::int32_t lIndex);

    void cmdRepopulate_Click();
    void cmdClear_Click();
    void chkHistory_Click();

    const platform::KeyedCollection& Paths() const { return m_colPaths; }
    const cONDOSysImageList* SysIml() const { return m_cSysIml.get(); }

private:
    // One image choice: two draws, always both, and the path lookup whatever the tree uses.
    std::int32_t ChooseImage(ondo::TreeView& tvw);

    QPointer<ondo::TreeView> m_tvwDemo;
    QPointer<ondo::TreeView> m_tvwColours;
    QPointer<ondo::TreeView> m_tvwNumbers;
    QPointer<ondo::TreeView> m_tvwHistory;
    ondo::ImageListControl* m_ondoImageList1;
    QPointer<platform::CheckBox> m_chkHistory;
    std::unique_ptr<cONDOSysImageList> m_cSysIml;
    platform::KeyedCollection m_colPaths;
};
