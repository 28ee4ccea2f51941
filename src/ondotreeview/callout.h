#pragma once
// The one guard over calls out of the core. A call out is anything that runs code the core does
// not own: a signal, a handler of an event object, a virtual the caller may override (execDrag()),
// an image source, a model's method. After one, the view, the node and the gesture may be gone: a
// handler may remove nodes, clear the tree, run a modal loop or destroy the view.
//
// Every function that calls out, directly or through another, answers Alive. The type is
// [[nodiscard]] and the core builds with -Werror=unused-result, so a caller cannot drop the answer
// by accident; one that gets Alive::No returns at once, answering Alive::No in turn, and touches
// nothing of the view, its controller or its node store on the way out. A caller that means to
// ignore the answer (an entry point that returns right after the call) says so with
// static_cast<void>.

namespace OndoTreeView {

enum class [[nodiscard]] Alive : bool{
    No = false, // the view was destroyed: return at once
    Yes = true, // the view is there; its nodes and the gesture may still have changed
};

inline bool operator!(Alive alive) {
    return alive == Alive::No;
}

} // namespace OndoTreeView
