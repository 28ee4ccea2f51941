#pragma once
// Helpers shared by the tests of the program's windows: opening a window as the program does,
// unloading every window between tests, and reading a node collection in its order.

#include "platform/forms/forms.h"
#include "treecontrol/node.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <vector>

namespace programtest {

// A new instance of the window class, shown as Main and "&New..." show one: showing loads it
// first, so its whole load has run when this returns.
template <class W> std::shared_ptr<W> OpenShown() {
    auto window = std::make_shared<W>();
    window->Show();
    return window;
}

// Unloads every loaded window and lets Qt delete the widgets the unloads released, so the next
// test starts with no window and no pending deletion.
inline void UnloadAll() {
    for (const auto& form : platform::Forms::Loaded())
        form->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The nodes of a collection, first to last.
inline std::vector<ondo::Node> Items(const ondo::Nodes& nodes) {
    std::vector<ondo::Node> out;
    for (std::int32_t i = 1; i <= nodes.Count(); ++i)
        out.push_back(nodes.Item(i));
    return out;
}

} // namespace programtest
