#pragma once
// Lifeline: whether an object still lives, shared with the calls out of it in progress, so that a
// call returning into an object its callee destroyed learns so without reading freed memory; and
// ScopedSet, a scoped change of one of the object's values that is undone only while it lives.
// The object and its holds live on one thread.

#include <memory>
#include <utility>

namespace OndoTreeView {

class Lifeline {
public:
    Lifeline() : m_alive(std::make_shared<bool>(true)) {}
    ~Lifeline() { *m_alive = false; }
    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    // A hold on the lifeline for the length of a call: the last holder frees what they share.
    class Hold {
    public:
        explicit Hold(const Lifeline& line) : m_alive(line.m_alive) {}
        bool ended() const { return !*m_alive; }

    private:
        std::shared_ptr<const bool> m_alive;
    };

private:
    std::shared_ptr<bool> m_alive;
};

// Sets `target` (a member of the object `life` belongs to) to `value` for a scope and puts the old
// value back at its end, unless the object was destroyed within the scope.
template <class T> class ScopedSet {
public:
    ScopedSet(const Lifeline& life, T& target, T value)
        : m_hold(life), m_target(target), m_old(std::exchange(target, std::move(value))) {}
    ~ScopedSet() {
        if (!m_hold.ended())
            m_target = std::move(m_old);
    }
    ScopedSet(const ScopedSet&) = delete;
    ScopedSet& operator=(const ScopedSet&) = delete;

private:
    Lifeline::Hold m_hold;
    T& m_target;
    T m_old;
};

} // namespace OndoTreeView
