// The floor as a benchmark subject: the records of floor_tree.h behind a bare widget that paints
// the visible rows (indented captions and the selection), pages with the keyboard and selects with
// the mouse. It has no scroll bar, no lines, buttons or images: the least any tree does. Captions
// are drawn as glyph runs of the widget's raw font, with no text layout.

#include "bench/floor_tree.h"
#include "bench/subject.h"

#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QWidget>

namespace bench {
namespace {

// Pixels: a caption starts at kTextLeft + kIndent * depth, so one at depth 2 starts at x = 4 + 19
// * 2 = 42.
constexpr int kIndent = 19;
constexpr int kTextLeft = 4;

// Draws and navigates a FloorTree it doesn't own. Its own state is just the first row on view and
// the current record; rows are numbers among the shown records, while ids name records, and the
// tree converts between the two.
class FloorWidget final : public QWidget {
public:
    FloorWidget(FloorTree& tree, const SubjectSetup& setup) : m_tree(tree) {
        setFont(setup.font);
        setFocusPolicy(Qt::StrongFocus);
        // Qt then doesn't erase the background, so paintEvent has to fill the whole rectangle
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(setup.size);
        // One spare pixel above and one below the text; paintEvent's baseline at y + 1 + ascent
        // relies on it. Height and raw font are taken once, after setFont.
        m_rowHeight = fontMetrics().height() + 2;
        m_rawFont = QRawFont::fromFont(font());
    }

    int RowHeight() const { return m_rowHeight; }
    std::int32_t TopRow() const { return m_top; }
    FloorTree::Id Current() const { return m_current; }

    // Ancestors are expanded before RowOf, since expanding can give the record a row or move it.
    void Select(FloorTree::Id id) {
        m_current = id;
        m_tree.ExpandAncestors(id);
        ScrollToRow(m_tree.RowOf(id));
        update();
    }
    FloorTree::Id RecordAt(QPoint pos) const {
        // The check on negative y is needed because division truncates towards zero: y = -5 would
        // otherwise hit the top row. x is ignored, so a row is hit across its full width.
        if (pos.y() < 0 || pos.y() >= height())
            return -1;
        return m_tree.RecordAtRow(m_top + pos.y() / m_rowHeight);
    }
    // After a change to the records: nothing is selected that is gone, and the rows are drawn again.
    void Reset() {
        m_current = -1;
        m_top = 0;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& pal = palette();
        painter.fillRect(rect(), pal.base());
        painter.setPen(pal.text().color());
        const int ascent = fontMetrics().ascent();
        FloorTree::Id id = m_tree.RecordAtRow(m_top);
        // Only the first row is looked up by number; NextShown walks on until it gives a negative
        // id or the bottom edge is reached, so a row cut off by the edge is drawn too.
        for (int y = 0; id >= 0 && y < height(); y += m_rowHeight, id = m_tree.NextShown(id)) {
            const QPointF at(kTextLeft + kIndent * m_tree.Depth(id), y + 1 + ascent);
            if (id == m_current) {
                painter.fillRect(0, y, width(), m_rowHeight, pal.highlight());
                painter.setPen(pal.highlightedText().color());
                DrawCaption(painter, at, m_tree.Text(id));
                painter.setPen(pal.text().color());
            } else {
                DrawCaption(painter, at, m_tree.Text(id));
            }
        }
    }

    void DrawCaption(QPainter& painter, QPointF at, QStringView text) {
        int count = static_cast<int>(text.size());
        m_glyphs.resize(static_cast<std::size_t>(count));
        // count goes in as the buffer's capacity and comes back as the number of glyphs, which can
        // be smaller: a surrogate pair is two QChars but one glyph.
        if (!m_rawFont.glyphIndexesForChars(text.data(), count, m_glyphs.data(), &count))
            return;
        m_positions.resize(static_cast<std::size_t>(count));
        m_rawFont.advancesForGlyphIndexes(m_glyphs.data(), m_positions.data(), count);
        qreal x = 0;
        // Turns the advances into pen positions in place: 7, 5, 6 become x = 0, 7, 12.
        for (QPointF& p : m_positions) {
            const qreal advance = p.x();
            p = QPointF(x, 0);
            x += advance;
        }
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        // setRawData doesn't copy, so both buffers must stay unchanged until the run is drawn. As
        // members they also keep their capacity from caption to caption.
        run.setRawData(m_glyphs.data(), m_positions.data(), count);
        painter.drawGlyphRun(at, run);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int page = std::max(1, height() / m_rowHeight);
        const std::int32_t row = m_current < 0 ? 0 : m_tree.RowOf(m_current);
        std::int32_t target = row;
        if (event->key() == Qt::Key_PageDown)
            target = row + page;
        else if (event->key() == Qt::Key_PageUp)
            target = row - page;
        else
            return QWidget::keyPressEvent(event);
        // The inner max keeps the upper bound from falling below 0 on an empty tree, which
        // std::clamp doesn't allow. With 22 rows to a page, Page Up from row 5 gives -17 and lands
        // on row 0.
        target = std::clamp(target, 0, std::max(0, m_tree.RowCount() - 1));
        if (m_tree.RowCount() > 0)
            Select(m_tree.RecordAtRow(target));
    }

    void mousePressEvent(QMouseEvent* event) override {
        const FloorTree::Id id = RecordAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && id >= 0) {
            // Set directly instead of through Select: the clicked row is already on view, so
            // nothing needs expanding or scrolling.
            m_current = id;
            update();
        }
    }

private:
    // Scrolls no further than needed. Counting whole rows only, with 22 visible and the top at 0,
    // row 30 moves the top to 30 - 22 + 1 = 9, making it the last full row.
    void ScrollToRow(std::int32_t row) {
        const std::int32_t visible = std::max(1, height() / m_rowHeight);
        if (row < m_top)
            m_top = row;
        else if (row >= m_top + visible)
            m_top = row - visible + 1;
    }

    FloorTree& m_tree;
    QRawFont m_rawFont;
    std::vector<quint32> m_glyphs; // of the caption being drawn
    std::vector<QPointF> m_positions;
    int m_rowHeight = 1;
    std::int32_t m_top = 0;
    FloorTree::Id m_current = -1;
};

// Joins the records to the widget: changes go to the tree first, then the widget is told to
// select, reset or repaint. InsertRoot keeps the base's false, so this subject takes no part in
// the insertion workloads.
class FloorSubject final : public TreeSubject {
public:
    explicit FloorSubject(const SubjectSetup& setup) : m_widget(m_tree, setup) {}

    QWidget* Widget() override { return &m_widget; }
    QWidget* KeyTarget() override { return &m_widget; }
    QWidget* MouseTarget() override { return &m_widget; }
    QWidget* PaintTarget() override { return &m_widget; }

    void LogAppend(const QString& groupKey, const QString& key, const QString& text) override {
        FloorTree::Id group = m_tree.Find(groupKey);
        if (group < 0)
            group = m_tree.Add(-1, groupKey, groupKey);
        // Selects at once rather than in BeforeTick; Select also expands the group, so the new
        // entry has a row to scroll to.
        m_widget.Select(m_tree.Add(group, key, text));
    }

    void BulkAdd(const BulkNode& node) override {
        // For a root, ParentOf gives an empty IndexHandle, which converts to the -1 that Add takes
        // as no parent.
        m_parents.Added(node.depth, m_tree.Add(m_parents.ParentOf(node.depth), node.key, node.text));
    }
    void BulkEnd() override {
        m_parents.Clear();
        m_widget.update();
    }
    void Clear() override {
        m_tree.Clear();
        m_widget.Reset();
    }
    void ExpandAll() override {
        m_tree.ExpandAll();
        m_widget.update();
    }

    int RowHeight() const override { return m_widget.RowHeight(); }
    int TopRow() const override { return m_widget.TopRow(); }
    void SelectKey(const QString& key) override { m_widget.Select(m_tree.Find(key)); }
    ItemId SelectedItem() const override { return Id(m_widget.Current()); }
    ItemId ItemByKey(const QString& key) override { return Id(m_tree.Find(key)); }
    ItemId HitTest(QPoint viewportPos) const override { return Id(m_widget.RecordAt(viewportPos)); }

private:
    // Shifts by one so that "no record" (-1) becomes 0 and record 0 becomes 1, as ItemId reserves
    // 0 for no item.
    static ItemId Id(FloorTree::Id id) { return static_cast<ItemId>(id + 1); }

    FloorTree m_tree; // declared before the widget that paints it
    FloorWidget m_widget;
    PreorderParents<IndexHandle> m_parents; // during a bulk build
};

} // namespace

std::unique_ptr<TreeSubject> MakeFloorSubject(const SubjectSetup& setup) {
    return std::make_unique<FloorSubject>(setup);
}

} // namespace bench
