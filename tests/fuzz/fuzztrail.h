#pragma once
// The last operations of a fuzz run, kept as ready-made lines so that they can be printed from a
// sanitizer's report or a fatal signal as well as from a failed check: the seed, the index of the
// operation under way and what led to it.

#include <QString>
#include <array>
#include <cstdint>

namespace fuzz {

class Trail {
public:
    static constexpr int kLines = 30;
    static constexpr int kLineLength = 480;

    Trail();
    ~Trail();
    Trail(const Trail&) = delete;
    Trail& operator=(const Trail&) = delete;

    // Starts a run; the seed heads every report.
    void Begin(std::uint32_t seed, int ops);
    // Notes operation `index` and what it does; with `echo` the line is printed at once as well.
    void Note(int index, const QString& line, bool echo);
    // Adds to the line of the operation under way (a handler's reaction, say).
    void Append(const QString& more, bool echo);
    int CurrentOp() const { return m_current; }
    // Prints the seed, the operation under way and the trail to standard error.
    void Print(const char* why) const;

private:
    void Store(int slot, const QByteArray& text);

    std::array<std::array<char, kLineLength>, kLines> m_lines{};
    int m_next = 0;
    int m_filled = 0;
    int m_current = -1;
    std::uint32_t m_seed = 0;
    int m_ops = 0;
};

} // namespace fuzz
