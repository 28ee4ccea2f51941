#pragma once
// The main window: the composition root of one window. It builds its controls from its stored
// design, owns them and its three parts (the demonstration trees, the tree event reporter and the
// node context menu, made in this order), lays itself out at every Resize and closes the events
// window together with the last main window.

#include "platform/controls/controls.h"
#include "platform/forms/forms.h"
#include "treecontrol/treeview.h"

#include <QPointer>
#include <array>
#include <memory>

namespace ondo {
class ImageListControl;
}
class DemoTrees;
class TreeEventReporter;
class NodeContextMenu;

class frmSylvar : public platform::Form {
public:
    frmSylvar();
    ~frmSylvar() override;

    // Where the first main window's load puts its client area (pixels): the design's place, moved
    // as little as needed to keep the window on the screen, and shrunk to the screen's available
    // area where the design is larger (the layout then fits the controls to it). A main window
    // loaded while another one is loaded (one opened by "&New...") keeps the design's size, moved
    // onto the screen the same way, and is then moved from there by its own rule.
    static QRect FirstPlace();

    // The controls; null while the window is not loaded. None of these loads the window.
    platform::Label* lblInfo(int index) const;
    ondo::TreeView* tvwDemo() const { return m_tvwDemo.data(); }
    ondo::TreeView* tvwColours() const { return m_tvwColours.data(); }
    ondo::TreeView* tvwNumbers() const { return m_tvwNumbers.data(); }
    ondo::TreeView* tvwHistory() const { return m_tvwHistory.data(); }
    platform::CommandButton* cmdNewInstance() const { return m_cmdNewInstance.data(); }
    platform::CommandButton* cmdClear() const { return m_cmdClear.data(); }
    platform::CommandButton* cmdRepopulate() const { return m_cmdRepopulate.data(); }
    platform::CheckBox* chkHistory() const { return m_chkHistory.data(); }
    platform::Menu* mnuContextTOP() const { return m_mnuContextTOP.get(); }
    ondo::ImageListControl* ondoImageList1() const { return m_ondoImageList1.get(); }

    // The parts; null while the window is not loaded.
    DemoTrees* Demo() const { return m_demo.get(); }
    TreeEventReporter* Reporter() const { return m_reporter.get(); }
    NodeContextMenu* ContextMenu() const { return m_contextMenu.get(); }

protected:
    QRect PlaceOnLoad(const QRect& designed) override;
    void BuildControls(QWidget* client) override;
    void ForgetControls() override;
    void OnLoad() override;
    void OnResize() override;
    void OnQueryUnload(int& cancel, platform::UnloadMode mode) override;

private:
    void cmdNewInstance_Click();

    // Parts and non-widget controls are deleted through the event loop: a window may be closed
    // while one of them is still on the stack (inside a pop-up menu's modal loop, say).
    template <class T> struct LaterDeleter {
        void operator()(T* object) const {
            if (object)
                object->deleteLater();
        }
    };
    template <class T> using Owned = std::unique_ptr<T, LaterDeleter<T>>;

    std::array<QPointer<platform::Label>, 4> m_lblInfo;
    QPointer<ondo::TreeView> m_tvwDemo;
    QPointer<ondo::TreeView> m_tvwColours;
    QPointer<ondo::TreeView> m_tvwNumbers;
    QPointer<ondo::TreeView> m_tvwHistory;
    QPointer<platform::CommandButton> m_cmdNewInstance;
    QPointer<platform::CommandButton> m_cmdClear;
    QPointer<platform::CommandButton> m_cmdRepopulate;
    QPointer<platform::CheckBox> m_chkHistory;
    Owned<platform::Menu> m_mnuContextTOP;
    Owned<ondo::ImageListControl> m_ondoImageList1;

    Owned<DemoTrees> m_demo;
    Owned<TreeEventReporter> m_reporter;
    Owned<NodeContextMenu> m_contextMenu;
};
