// The row source interface: its optional answers' defaults and the object that tells of its end.

#include <OndoTreeView/rowsource.h>

#include <QObject>

namespace OndoTreeView {

RowSource::RowSource() = default;

RowSource::RowSource(const RowSource&) {}

RowSource& RowSource::operator=(const RowSource&) {
    return *this;
}

// The lifetime object goes here, after the derived source is gone: a tree told of it then asks
// the source nothing more.
RowSource::~RowSource() = default;

int RowSource::positionOfKey(const Node&, const QString&) const {
    return -2;
}

int RowSource::findPrefix(const Node&, const QString&, int) const {
    return -2;
}

int RowSource::findRow(const Node&, const QString&, Qt::MatchFlags, int) const {
    return -2;
}

int RowSource::filterRows(const Node&, const QString&, Qt::MatchFlags, QList<int>&) const {
    return -2;
}

QObject* RowSource::lifetime() const {
    if (!m_lifetime)
        m_lifetime = std::make_unique<QObject>();
    return m_lifetime.get();
}

} // namespace OndoTreeView
