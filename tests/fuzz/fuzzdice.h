#pragma once
// The seeded source of every random choice of a fuzz run, and a table of named weights from which
// operations and handler reactions are drawn. A run's choices depend on its seed alone, so the
// seed and the number of operations replay it.

#include <QString>
#include <cstdint>
#include <random>
#include <vector>

namespace fuzz {

class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}
    // A number from 0 to n - 1; 0 when n is not positive.
    int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    // A number from lo to hi, both included.
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
    template <class T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    std::mt19937 m_engine;
};

// Named weights; a draw picks a name with probability weight / total. Names keep their order, so
// the index a draw returns is the caller's own enumerator.
class WeightTable {
public:
    struct Entry {
        QString name;
        double weight = 0;
    };

    explicit WeightTable(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
    // Applies "name=weight,name=weight" (from an environment variable); false, with `error` set,
    // for a name the table does not have or a weight that is not a number of at least 0.
    bool Override(const QString& weights, QString* error);
    void Set(const QString& name, double weight);
    double Weight(int index) const { return m_entries[static_cast<std::size_t>(index)].weight; }
    const QString& Name(int index) const { return m_entries[static_cast<std::size_t>(index)].name; }
    int Size() const { return static_cast<int>(m_entries.size()); }
    // The index of a weighted draw; -1 when every weight is 0.
    int Draw(Dice& dice) const;
    // "name=weight ..." for the log of a run.
    QString Describe() const;

private:
    std::vector<Entry> m_entries;
};

} // namespace fuzz
