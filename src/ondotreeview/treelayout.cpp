// The row layout: metrics, row boxes and hit-testing.

#include "ondotreeview/treelayout.h"

#include "ondotreeview/captiontext.h"
#include "ondotreeview/treemodel.h"

#include <QFontMetrics>

namespace OndoTreeView {

// Turns a node, its depth and its row number into pixel boxes, and a point back into a node and a
// part of its row. The options and the font set the row height; the viewport size, top row and
// horizontal offset place the rows. Rows are laid out from the left in logical coordinates, and
// Visual() and Logical() mirror boxes or points for right to left. Hit-testing asks the painted
// rows first, then the pinned band, then the node store. Changes of settings, font, size and
// scroll position are noted in the caches shared with the tree.
QRect RowBoxes::Content() const {
    QRect box = Text();
    if (!check.isEmpty())
        box = box.united(check);
    if (!image.isEmpty())
        box = box.united(image);
    return box;
}

TreeLayout::TreeLayout(TreeModel& model, PaintCaches& caches) : m_model(model), m_caches(caches) {
    // Setting a default font here fills the raw fonts and the row height, so the layout is usable
    // before its owner sets either. The caches must already exist, since SetFont() writes to them.
    SetFont(QFont());
}

void TreeLayout::SetOptions(const LayoutOptions& options) {
    m_options = options;
    m_caches.Note(SettingsChanged);
    UpdateRowHeight();
}

void TreeLayout::SetFont(const QFont& font) {
    m_font = font;
    QFont bold = font;
    bold.setBold(true);
    m_caches.rawFonts.SetTreeFonts(font, bold);
    m_caches.Note(FontsChanged);
    UpdateRowHeight();
}

void TreeLayout::UpdateRowHeight() {
    // The tallest part decides: a font 15 high, images 16 high and the check box of 13 give 16 + 2
    // = 18. The result must stay above zero, because RowAt() divides by it.
    int h = QFontMetrics(m_font).height();
    if (ShowsImages())
        h = std::max(h, m_options.imageSize.height());
    if (m_options.checkBoxes)
        h = std::max(h, kCheckBoxSize);
    m_rowHeight = h + kRowExtra;
}

int TreeLayout::VisibleRows() const {
    return std::max(1, m_viewport.height() / std::max(1, m_rowHeight));
}

int TreeLayout::RootColumns() const {
    return (m_options.lines || m_options.buttons) && m_options.rootLines ? 1 : 0;
}

namespace {

// A filter that marks its matches draws them bold, whatever nodeFormatting says.
bool MarkedBold(const TreeModel& model, const NodeData* node) {
    return model.IsFilterMatch(node) && model.CurrentFilterMode() == TreeModel::FilterMode::MarkMatches;
}

} // namespace

QFont TreeLayout::NodeFont(const NodeData* node) const {
    const bool custom = m_options.nodeFormatting;
    QFont f = custom && node->Extra() && node->Extra()->hasFont ? node->Extra()->font : m_font;
    // Bold is added to whichever font was chosen and is not taken away, so a node's own bold font
    // stays bold without the flag.
    if ((custom && node->Has(kBold)) || MarkedBold(m_model, node))
        f.setBold(true);
    return f;
}

// Must choose as NodeFont() does, or captions would be measured in another font than they are
// drawn in. Only a node's own font needs a look-up by font; the rest use one of the two tree
// fonts.
const QRawFont& TreeLayout::RawFontFor(const NodeData* node) const {
    if (m_options.nodeFormatting && node->Extra() && node->Extra()->hasFont)
        return m_caches.rawFonts.Get(NodeFont(node));
    return m_caches.rawFonts.ForTree((m_options.nodeFormatting && node->Has(kBold)) ||
                                     MarkedBold(m_model, node));
}

QString TreeLayout::ItemNumberText(const NodeData* node) const {
    if (!m_options.itemNumbers || !node->Extra() || node->Extra()->itemNumber == 0)
        return {};
    return QStringLiteral("(%1)").arg(node->Extra()->itemNumber);
}

// Works from left to right with a running x. At depth 2 with a root column and no scrolling,
// columns is 3: the cell starts at 38, its button at 43 and the content at 57. A check box then
// sits at 57, a 16 pixel image at 73 and the label at 92.
RowBoxes TreeLayout::RowStart(const NodeData* node, int depth, std::int32_t row) const {
    RowBoxes g;
    const int rowH = m_rowHeight;
    const int y = RowTop(row);
    const int x0 = -m_xOffset;
    g.row = QRect(0, y, m_viewport.width(), rowH);
    const int columns = depth + RootColumns();
    // With no column to the left, as for a root node without root lines, a cell would start at
    // minus one indent, so cell and button stay empty.
    if ((m_options.lines || m_options.buttons) && columns >= 1) {
        g.cell = QRect(x0 + (columns - 1) * kIndentWidth, y, kIndentWidth, rowH);
        if (m_options.buttons && node->ShowsButton())
            g.button = QRect(g.cell.left() + (kIndentWidth - kButtonSize) / 2, y + (rowH - kButtonSize) / 2,
                             kButtonSize, kButtonSize);
    }
    int x = x0 + columns * kIndentWidth;
    g.contentLeft = x;
    if (m_options.checkBoxes) {
        if (!node->Has(kNoCheckBox))
            g.check = QRect(x, y + (rowH - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
        // The column is kept for nodes that hide their check box too, so captions at one depth
        // line up.
        x += kCheckBoxSize + kImageGap;
    }
    if (ShowsImages()) {
        const QSize is = m_options.imageSize;
        g.image = QRect(x, y + (rowH - is.height()) / 2, is.width(), is.height());
        x += is.width() + kImageGap;
    }
    g.label = QRect(x, y, 2 * kTextPadding, rowH);
    return g;
}

void TreeLayout::SetTextWidth(RowBoxes& g, const NodeData* node, int textWidth) const {
    g.label.setWidth(textWidth + 2 * kTextPadding);
    const QString number = ItemNumberText(node);
    if (number.isEmpty())
        return;
    const QFontMetrics nfm(m_font);
    // right() of a QRect is its last pixel, so the number starts one further on. It is measured in
    // the tree's font, whatever font the caption has.
    g.number = QRect(g.label.right() + 1, g.row.top(), nfm.horizontalAdvance(number) + 2 * kTextPadding,
                     g.row.height());
}

RowBoxes TreeLayout::Row(const NodeData* node, int depth, std::int32_t row) const {
    RowBoxes g = RowStart(node, depth, row);
    const int width =
        CaptionText(OneLineCaption(node->TextView(), kMaxDrawnChars), NodeFont(node), RawFontFor(node),
                    INT_MAX, &m_caches.shapes, m_options.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight)
            .Width();
    SetTextWidth(g, node, width);
    return g;
}

RowBoxes TreeLayout::BoxesOf(const NodeData* node) const {
    const std::int32_t row = m_model.RowOf(node);
    if (row < 0)
        return {};
    return Row(node, m_model.Depth(node), row);
}

QRect TreeLayout::Visual(const QRect& logical) const {
    // In a viewport 200 wide, a box covering 10 to 29 moves to 170 to 189. Null boxes pass
    // through, so an absent part stays as it was.
    if (!m_options.rightToLeft || logical.isNull())
        return logical;
    return QRect(m_viewport.width() - 1 - logical.right(), logical.top(), logical.width(), logical.height());
}

RowBoxes TreeLayout::Visual(const RowBoxes& g) const {
    if (!m_options.rightToLeft)
        return g;
    RowBoxes v = g;
    // A box added to RowBoxes has to be listed here as well, or it stays at its left-to-right
    // place.
    for (QRect RowBoxes::*box : {&RowBoxes::row, &RowBoxes::cell, &RowBoxes::button, &RowBoxes::check,
                                 &RowBoxes::image, &RowBoxes::label, &RowBoxes::number})
        v.*box = Visual(g.*box);
    v.contentLeft = m_viewport.width() - g.contentLeft; // the edge, mirrored
    return v;
}

QPoint TreeLayout::Logical(QPoint visual) const {
    if (!m_options.rightToLeft)
        return visual;
    return QPoint(m_viewport.width() - 1 - visual.x(), visual.y());
}

int TreeLayout::MaxPinned() const {
    if (!m_options.stickyAncestors)
        return 0;
    // 400 pixels give 160, and rows of 18 make that 8. When the share is lower than one row the
    // result is 0 and nothing is pinned.
    return m_viewport.height() * 2 / 5 / std::max(1, m_rowHeight);
}

std::vector<TreeLayout::Pinned> TreeLayout::PinnedAt(std::int32_t top) const {
    const int cap = MaxPinned();
    if (cap <= 0)
        return {};
    NodeData* node = m_model.NodeAtRow(top);
    if (!node)
        return {};
    // The top row's own node joins its ancestors unless it is a root node: its row is under the
    // band, and its branch may go on below it. A root node's row shows at the top as it is.
    std::vector<Pinned> chain;
    const bool root = !node->parent || node->parent->Has(kIsRoot);
    for (NodeData* a = root ? nullptr : node; a && !a->Has(kIsRoot); a = a->parent)
        chain.push_back({a, -1});
    std::reverse(chain.begin(), chain.end());
    if (chain.size() > static_cast<std::size_t>(cap))
        chain.resize(static_cast<std::size_t>(cap));
    // An ancestor's rows end where its parent's do or before: the deepest one that still holds the
    // first row below a band of its depth decides how many stay.
    while (!chain.empty()) {
        // Say top is 10 and the chain has three nodes, the last a collapsed one at row 10. It ends
        // before row 13 and goes; its parent, ending at row 24, holds row 12 and stays, so two
        // remain.
        Pinned& deepest = chain.back();
        deepest.row = m_model.RowOf(deepest.node);
        const auto band = static_cast<std::int32_t>(chain.size());
        if (deepest.row >= 0 && deepest.row + deepest.node->Rows() - 1 >= top + band)
            break;
        chain.pop_back();
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i].row = m_model.RowOf(chain[i].node);
    return chain;
}

std::int32_t TreeLayout::TopShowing(std::int32_t row) const {
    const int cap = MaxPinned();
    if (cap <= 0)
        return row;
    // A band holds at most `cap` rows, so a top `cap` rows up always shows the row below it.
    const std::int32_t lowest = std::max(0, row - cap);
    for (std::int32_t top = row; top > lowest; --top)
        if (top + static_cast<std::int32_t>(PinnedAt(top).size()) <= row)
            return top;
    return lowest;
}

int TreeLayout::PinnedSlot(const NodeData* node) const {
    if (MaxPinned() <= 0)
        return -1;
    const std::vector<Pinned> band = PinnedRows();
    for (std::size_t i = 0; i < band.size(); ++i)
        if (band[i].node == node)
            return static_cast<int>(i);
    return -1;
}

NodeData* TreeLayout::NodeAt(QPoint pos) const {
    if (pos.y() < 0 || pos.y() >= m_viewport.height() || pos.x() < 0 || pos.x() >= m_viewport.width())
        return nullptr;
    const std::int32_t row = RowAt(pos.y());
    // The painted rows hold node pointers, so they are asked for with the current transient epoch,
    // which rises when transient records are released.
    if (const PaintedRows::Row* painted = m_caches.paintedRows.At(row, m_model.TransientEpoch()))
        return painted->node;
    if (MaxPinned() > 0) {
        const std::vector<Pinned> band = PinnedRows();
        if (row - m_topRow < static_cast<std::int32_t>(band.size()))
            return band[static_cast<std::size_t>(row - m_topRow)].node;
    }
    return m_model.NodeAtRow(row);
}

HitInfo TreeLayout::HitTest(QPoint visual) const {
    HitInfo hit;
    if (visual.y() < 0 || visual.y() >= m_viewport.height() || visual.x() < 0 ||
        visual.x() >= m_viewport.width())
        return hit;
    const QPoint pos = Logical(visual);
    const std::int32_t row = RowAt(pos.y());
    // The boxes of a row painted last are read where they are kept; others are measured.
    RowBoxes measured;
    const RowBoxes* boxes = nullptr;
    if (const PaintedRows::Row* painted = m_caches.paintedRows.At(row, m_model.TransientEpoch())) {
        hit.node = painted->node;
        boxes = &painted->boxes;
        hit.pinned = painted->pinned;
    } else {
        // A pinned row is laid out where it shows, at the depth of its place in the band.
        const std::vector<Pinned> band = MaxPinned() > 0 ? PinnedRows() : std::vector<Pinned>();
        const std::int32_t slot = row - m_topRow;
        if (slot < static_cast<std::int32_t>(band.size())) {
            hit.node = band[static_cast<std::size_t>(slot)].node;
            hit.pinned = true;
            // The slot serves as the depth because the band starts at a root node and goes down
            // one level a row.
            measured = Row(hit.node, slot, row);
        } else {
            hit.node = m_model.NodeAtRow(row);
            if (!hit.node)
                return hit;
            measured = Row(hit.node, m_model.Depth(hit.node), row);
        }
        boxes = &measured;
    }
    const RowBoxes& g = *boxes;
    hit.row = row;
    const int x = pos.x();
    const int textRight = g.Text().right();
    // The first match wins, so the cell comes before the plain indent. With a check box covering
    // 57 to 69, x up to 72 counts as the box, gap included. Where a node hides its box, the
    // reserved column falls to the last branch.
    if (!g.cell.isEmpty() && g.cell.contains(pos))
        hit.part = g.button.isEmpty() ? TreeView::HitIndent : TreeView::HitButton;
    else if (x < g.contentLeft)
        hit.part = TreeView::HitIndent; // NOLINT(bugprone-branch-clone): the last else's answer too; the
                                        // order matters
    else if (!g.check.isEmpty() && x < g.check.right() + 1 + kImageGap)
        hit.part = TreeView::HitCheckBox;
    else if (!g.image.isEmpty() && x >= g.image.left() && x < g.label.left())
        hit.part = TreeView::HitImage;
    else if (x >= g.label.left() && x <= textRight)
        hit.part = TreeView::HitLabel;
    else if (x > textRight)
        hit.part = TreeView::HitRight;
    else
        hit.part = TreeView::HitIndent;
    return hit;
}

} // namespace OndoTreeView
