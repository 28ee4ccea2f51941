// The weight table's parsing and its weighted draw.

#include "fuzzdice.h"

#include <QStringList>

namespace fuzz {

// Items take effect one by one as they parse: with entries a and b, "a=2,b=x" leaves a at 2 and
// returns false. An empty string changes nothing and returns true.
bool WeightTable::Override(const QString& weights, QString* error) {
    for (const QString& item : weights.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        bool ok = false;
        // The weight is all that follows the first '=', so both "a" (nothing to read) and "a=1=2"
        // (which reads "1=2") fail to parse.
        const double weight = item.section(QLatin1Char('='), 1).trimmed().toDouble(&ok);
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; });
        if (it == m_entries.end() || !ok || weight < 0) {
            *error = QStringLiteral("bad weight '%1'").arg(item);
            return false;
        }
        it->weight = weight;
    }
    return true;
}

void WeightTable::Set(const QString& name, double weight) {
    for (Entry& e : m_entries)
        if (e.name == name)
            e.weight = weight;
}

int WeightTable::Draw(Dice& dice) const {
    double total = 0;
    for (const Entry& e : m_entries)
        total += e.weight;
    // Returns before the dice are touched, so a draw from an all-zero table does not shift the
    // choices after it.
    if (total <= 0)
        return -1;
    // Whole steps of the engine keep the draw identical on every platform.
    double at = total * dice.Below(1 << 24) / double(1 << 24);
    // With weights 1 and 3, a start of 2.5 drops to 1.5 and then to -1.5, which picks index 1. An
    // entry of weight 0 cannot take `at` below zero, so it is passed over.
    for (int i = 0; i < Size(); ++i) {
        at -= m_entries[static_cast<std::size_t>(i)].weight;
        if (at < 0)
            return i;
    }
    for (int i = Size() - 1; i >= 0; --i)
        if (Weight(i) > 0)
            return i;
    return -1;
}

QString WeightTable::Describe() const {
    QStringList parts;
    for (const Entry& e : m_entries)
        parts << QStringLiteral("%1=%2").arg(e.name).arg(e.weight);
    return parts.join(QLatin1Char(' '));
}

} // namespace fuzz
