#pragma once
// Handles: 32-bit values naming platform objects, kept in one table per kind. 0 is never a handle.
// Each table counts its live objects, so a test can prove that an operation released what it made.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace platform {

using Handle = std::uint32_t;

// A table of objects of one kind, owned by the table until removed. Handles are never reused while
// the process runs, so a stale handle can never name a newer object.
template <class T> class HandleTable {
public:
    explicit HandleTable(Handle firstHandle) : m_next(firstHandle) {}

    Handle Insert(std::unique_ptr<T> object) {
        Handle h = m_next++;
        if (m_next == 0)
            m_next = 1;
        m_objects.emplace(h, std::move(object));
        return h;
    }
    T* Get(Handle h) const {
        auto it = m_objects.find(h);
        return it == m_objects.end() ? nullptr : it->second.get();
    }
    // Removes and destroys the object; false when the handle names none.
    bool Remove(Handle h) { return m_objects.erase(h) > 0; }
    // Removes the object and gives it to the caller; null when the handle names none.
    std::unique_ptr<T> Take(Handle h) {
        auto it = m_objects.find(h);
        if (it == m_objects.end())
            return nullptr;
        auto object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }
    std::size_t LiveCount() const { return m_objects.size(); }

private:
    Handle m_next;
    std::unordered_map<Handle, std::unique_ptr<T>> m_objects;
};

} // namespace platform
