#pragma once
// A minimal hand-written flat list model, as a Qt developer writes one for a long list: the rows'
// captions in one vector, filled before the model is shown, each index no more than its row. The
// peer of the workloads that show a long flat list in QTreeView.

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace bench {

class FlatModel final : public QAbstractListModel {
public:
    explicit FlatModel(std::vector<QString> rows) : m_rows(std::move(rows)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return m_rows[static_cast<std::size_t>(index.row())];
    }

private:
    std::vector<QString> m_rows;
};

// "Row 0", "Row 1", ...: the captions of a flat list of `count` rows.
inline std::vector<QString> NumberedRows(int count) {
    std::vector<QString> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(QStringLiteral("Row ") + QString::number(i));
    return rows;
}

} // namespace bench
