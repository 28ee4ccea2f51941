// The tree view's layout metrics, row geometry, hit-testing and painting. Only the rows in the
// viewport are visited: a RowCursor seeks the first one through the row index and walks on in
// display order, carrying the ancestors that indentation and tree lines need.

#include "platform/gdi/imagelist.h"
#include "treecontrol/treemodel.h"
#include "treecontrol/treeview.h"
#include "treecontrol/treeview_p.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QtMath>

namespace ondo {

namespace {

// Captions longer than this are drawn and measured up to here only.
constexpr qsizetype kMaxDrawnChars = 4096;

// Tries the colour, then the fallback, then black, so painting gets a QColor even when neither
// value resolves.
QColor Resolve(platform::OleColor colour, const QPalette& palette, platform::OleColor fallback) {
    if (auto c = platform::ResolveColour(colour, &palette))
        return *c;
    return platform::ResolveColour(fallback, &palette).value_or(QColor(Qt::black));
}

} // namespace

// --- RowCursor --------------------------------------------------------------------------------

bool RowCursor::Seek(std::int32_t row) {
    // Cleared first, so a row that does not exist leaves the cursor empty, which is also its state
    // past the last row.
    m_chain.clear();
    m_hasNext.clear();
    NodeData* n = m_model.NodeAtRow(row);
    if (!n)
        return false;
    // Climbs from the node to the top level and is then reversed, so the position in m_chain
    // equals the depth: index 0 is the top-level ancestor and the last entry is the node itself.
    for (NodeData* a = n; a && !a->Has(kIsRoot); a = a->parent)
        m_chain.push_back(a);
    std::reverse(m_chain.begin(), m_chain.end());
    // Runs parallel to m_chain; the two must grow and shrink together. It saves PaintRow a sibling
    // lookup per ancestor on every row.
    for (NodeData* a : m_chain)
        m_hasNext.push_back(m_model.NextSibling(a) != nullptr);
    m_row = row;
    return true;
}

void RowCursor::Next() {
    if (m_chain.empty())
        return;
    ++m_row;
    NodeData* n = m_chain.back();
    // An expanded node is followed by its first child. This relies on a non-null children having
    // at least one entry, because front() is taken unchecked.
    if (n->Has(kExpanded) && n->children) {
        m_chain.push_back(n->children->nodes.front());
        m_hasNext.push_back(n->children->nodes.size() > 1);
        return;
    }
    // Otherwise climbs until a level has another sibling. Example: after B, the last child of A,
    // the chain [A, B] loses B, then A is replaced by its next sibling C, giving [C]. After the
    // last row the chain runs empty.
    while (!m_chain.empty()) {
        NodeData* last = m_chain.back();
        const bool more = m_hasNext.back();
        m_chain.pop_back();
        m_hasNext.pop_back();
        if (more) {
            NodeData* s = m_model.NextSibling(last);
            m_chain.push_back(s);
            m_hasNext.push_back(m_model.NextSibling(s) != nullptr);
            return;
        }
    }
}

// --- Metrics ----------------------------------------------------------------------------------

int TreeView::indentWidth() const {
    return 19;
}
int TreeView::buttonSize() const {
    return 9;
}
int TreeView::checkBoxSize() const {
    return 13;
}
int TreeView::imageGap() const {
    return 3;
}
int TreeView::textPadding() const {
    return 2;
}

QSize TreeView::imageSize() const {
    // An empty list size becomes 16 by 16, so this result is never empty. ShowsImages therefore
    // asks the image list directly.
    const QSize s = platform::ImageListImageSize(m_view->s.imageList);
    return s.isEmpty() ? QSize(16, 16) : s;
}

bool TreeView::ShowsImages() const {
    return (m_view->s.style & 1) != 0 && !platform::ImageListImageSize(m_view->s.imageList).isEmpty();
}

bool TreeView::ShowsButtons() const {
    // The style is a set of bits: 1 for images, 2 for buttons, 4 for lines. A style of 5 gives
    // images and lines without buttons, and history style turns off both buttons and lines.
    return (m_view->s.style & 2) != 0 && !m_view->s.historyStyle;
}
bool TreeView::ShowsLines() const {
    return (m_view->s.style & 4) != 0 && !m_view->s.historyStyle;
}

int TreeView::RootColumns() const {
    // The extra column gives top-level nodes room for a line and a button. Without it their column
    // count is 0, so Geometry gives them neither.
    return (ShowsLines() || ShowsButtons()) && m_view->s.lineStyle == 1 ? 1 : 0;
}

QFont TreeView::NodeFont(const NodeData* node) const {
    const TreeViewState& v = *m_view;
    const bool custom = !v.s.noCustomDraw;
    // The node's own font replaces the tree's font, and kOptionA adds bold to whichever was
    // chosen. With noCustomDraw both are ignored.
    QFont f = custom && node->extra && node->extra->font ? node->extra->font->ToQFont() : v.font;
    if (custom && node->Has(kOptionA))
        f.setBold(true);
    return f;
}

const QRawFont& TreeView::RawFontFor(const NodeData* node) const {
    TreeViewState& v = *m_view;
    // Has to make the same choice as NodeFont, because CaptionText receives both results for one
    // caption.
    if (!v.s.noCustomDraw && node->extra && node->extra->font)
        return v.rawFonts.Get(NodeFont(node));
    return v.rawFonts.ForTree(!v.s.noCustomDraw && node->Has(kOptionA));
}

QString TreeView::DisplayText(const NodeData* node) const {
    QStringView text = node->TextView();
    if (text.size() > kMaxDrawnChars) {
        // The cut must not split a surrogate pair: if the 4096th unit is the first half of a pair,
        // 4095 units are kept.
        qsizetype n = kMaxDrawnChars;
        if (text[n - 1].isHighSurrogate())
            --n;
        text = text.first(n);
    }
    QString shown = text.toString();
    // One line per row: line breaks, tabs and other control characters show as blanks.
    for (QChar& c : shown) {
        // Characters are replaced one for one, so the length of the shown text stays the same.
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return shown;
}

RowGeometry TreeView::Geometry(const NodeData* node, int depth, std::int32_t row, int textWidth) const {
    const TreeViewState& v = *m_view;
    RowGeometry g;
    const int rowH = v.rowHeight;
    // Rows are placed relative to the top row: row 12 with top row 10 and a height of 20 starts at
    // y 40. Rows above the top get a negative y.
    const int y = (row - v.topRow) * rowH;
    const int x0 = -horizontalScrollBar()->value();
    g.row = QRect(0, y, viewport()->width(), rowH);
    const int columns = depth + RootColumns();
    if ((ShowsLines() || ShowsButtons()) && columns >= 1) {
        // Example: depth 2 with a root column makes 3 columns. Unscrolled, the cell covers x 38 to
        // 56, the 9-pixel button starts at 43 and the content at 57.
        g.cell = QRect(x0 + (columns - 1) * indentWidth(), y, indentWidth(), rowH);
        if (ShowsButtons() && node->children) {
            const int b = buttonSize();
            g.button = QRect(g.cell.left() + (indentWidth() - b) / 2, y + (rowH - b) / 2, b, b);
        }
    }
    int x = x0 + columns * indentWidth();
    g.contentLeft = x;
    if (v.s.checkboxes) {
        const int c = checkBoxSize();
        if (!node->Has(kOptionB))
            g.check = QRect(x, y + (rowH - c) / 2, c, c);
        // The width is added even for a node without a check box, so captions at the same depth
        // stay aligned. From 57 the next part starts at 57 + 13 + 3 = 73.
        x += c + imageGap();
    }
    if (ShowsImages()) {
        const QSize is = imageSize();
        g.image = QRect(x, y + (rowH - is.height()) / 2, is.width(), is.height());
        x += is.width() + imageGap();
    }
    // A negative width asks for the caption to be measured here. PaintRow passes a width of its
    // own to avoid laying the text out twice.
    if (textWidth < 0)
        textWidth = CaptionText(DisplayText(node), NodeFont(node), RawFontFor(node)).Width();
    g.label = QRect(x, y, textWidth + 2 * textPadding(), rowH);
    // An item number of 0 counts as none. The box begins one pixel after label.right(), which is
    // itself the label's last pixel.
    if (v.s.itemNumbering && node->extra && node->extra->itemNumber != 0) {
        const QFontMetrics nfm(v.font);
        const QString number = QStringLiteral("(%1)").arg(node->extra->itemNumber);
        g.number = QRect(g.label.right() + 1, y, nfm.horizontalAdvance(number) + 2 * textPadding(), rowH);
    }
    return g;
}

HitInfo TreeView::HitTest(QPoint pos) const {
    HitInfo hit;
    if (pos.y() < 0 || pos.y() >= viewport()->height() || pos.x() < 0 || pos.x() >= viewport()->width())
        return hit;
    // The lower limit of 1 prevents a division by zero while the row height is 0.
    const std::int32_t row = m_view->topRow + pos.y() / std::max(1, m_view->rowHeight);
    NodeData* node = m_model->NodeAtRow(row);
    if (!node)
        return hit;
    hit.node = node;
    hit.row = row;
    // The boxes come from the same function that places them for painting, so what is hit matches
    // what is drawn.
    const RowGeometry g = Geometry(node, m_model->Depth(node), row);
    const int x = pos.x();
    // The item number counts as part of the label, so the text area ends at whichever box reaches
    // further right.
    const int textRight = std::max(g.label.right(), g.number.isEmpty() ? g.label.right() : g.number.right());
    // The order of the tests matters. The whole 19-pixel cell acts as the button when there is
    // one, and the check box also takes the gap to its right, leaving no dead strip between box
    // and caption.
    if (!g.cell.isEmpty() && g.cell.contains(pos))
        hit.part = g.button.isEmpty() ? kHitIndent : kHitButton;
    else if (x < g.contentLeft)
        hit.part = kHitIndent;
    else if (!g.check.isEmpty() && x < g.check.right() + 1 + imageGap())
        hit.part = kHitCheckBox;
    else if (!g.image.isEmpty() && x >= g.image.left() && x < g.label.left())
        hit.part = kHitIcon;
    else if (x >= g.label.left() && x <= textRight)
        hit.part = kHitLabel;
    else if (x > textRight)
        hit.part = kHitRight;
    else
        hit.part = kHitIndent;
    return hit;
}

// --- Painting ---------------------------------------------------------------------------------

namespace {

// Tree lines are dotted: filled with a checkerboard brush whose origin follows the scroll
// position, so the dots of one line meet across rows and keep their place while scrolling.
void DottedRect(QPainter& p, const QBrush& dots, int x, int y, int w, int h) {
    if (w > 0 && h > 0)
        p.fillRect(QRect(x, y, w, h), dots);
}

// A one-pixel outline of the whole of `r`, drawn as four filled strips: whole device pixels at
// every device pixel ratio, where a pen's line on integer coordinates straddles the device pixels
// at a ratio of 2 and shifts the outline by half a pixel.
void FrameRect(QPainter& p, const QRect& r, const QColor& colour) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    // The side strips leave out the top and bottom pixel, so each corner is filled once, even with
    // a translucent colour.
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
}

} // namespace

void TreeView::paintEvent(QPaintEvent* event) {
    TreeViewState& v = *m_view;
    // Cleared before anything is drawn, so a repaint requested from now on is not mistaken for one
    // that is still waiting.
    v.repaintQueued = false;
    QPainter painter(viewport());
    // The dots of tree lines scale with the device pixel ratio: a dense screen shows the same dots.
    painter.setRenderHint(QPainter::NonCosmeticBrushPatterns);
    const QPalette& pal = palette();
    const QRect area = event->rect();
    painter.fillRect(area, Resolve(v.s.backColor, pal, platform::SystemColour(platform::COLOR_WINDOW)));
    const int rowH = std::max(1, v.rowHeight);
    // Starts at the first row the damaged area touches: an area top of 45 with rows of 20 skips 2
    // rows, so top row 10 gives row 12.
    const std::int32_t first = v.topRow + std::max(0, area.top()) / rowH;
    RowCursor cursor(*m_model);
    // With no row at this place the background filled above is the whole picture.
    if (!cursor.Seek(first))
        return;
    const int hOffset = horizontalScrollBar()->value();
    // The dot pattern repeats every two pixels, so only the parity of the scroll offset counts: 10
    // rows of 17 plus an offset of 3 is 173, giving 1.
    painter.setBrushOrigin((v.topRow * rowH + hOffset) & 1, 0);
    int widest = 0;
    for (; cursor.Node(); cursor.Next()) {
        const int y = (cursor.Row() - v.topRow) * rowH;
        if (y > area.bottom())
            break;
        // PaintRow returns the last pixel in viewport coordinates. Adding 1 and the scroll offset
        // turns it into a content width: 299 while scrolled by 40 becomes 340.
        widest = std::max(widest, PaintRow(painter, cursor.Node(), cursor) + 1 + hOffset);
    }
    NoteRowWidth(widest + textPadding());
}

int TreeView::PaintRow(QPainter& p, NodeData* node, const RowCursor& cursor) {
    const TreeViewState& v = *m_view;
    const int depth = cursor.Depth();
    // The caption is laid out once, for its width and for drawing.
    QFont font = NodeFont(node);
    if (v.hot.Data() == node && v.s.historyStyle)
        font.setUnderline(true);
    // Only what can show in the viewport is drawn; the row's start is known before the caption.
    const int labelLeft = Geometry(node, depth, cursor.Row(), 0).label.left() + textPadding();
    const CaptionText caption(DisplayText(node), font, RawFontFor(node), viewport()->width() - labelLeft);
    const RowGeometry g = Geometry(node, depth, cursor.Row(), caption.Width());
    const QPalette& pal = palette();
    const bool custom = !v.s.noCustomDraw;
    // With custom drawing off, a null node is passed to NodeColour in place of this one, so the
    // node's own colours are not handed over.
    const NodeData* colours = custom ? node : nullptr;
    const bool selected = m_model->Selected() == node;
    const bool dropTarget = v.dropTarget.Data() == node;
    const bool hot = v.hot.Data() == node;
    const bool fullRow = v.s.fullRowSelect || v.s.historyStyle;

    // One state wins per row, in the order drop target (4), selected with focus (2) or without
    // (3), hot (1), and plain (0).
    int state = 0;
    if (dropTarget)
        state = 4;
    else if (selected)
        state = hasFocus() ? 2 : 3;
    else if (hot)
        state = 1;
    const platform::OleColor treeBack = v.s.backColor;
    platform::OleColor back;
    platform::OleColor fore;
    if (state == 0) {
        back = NodeColour(this, colours, NodeExtra::Back);
        fore = NodeColour(this, colours, NodeExtra::Fore);
    } else {
        // The state entries in NodeExtra must stay consecutive and in the order of the state
        // numbers: state 3 reads StateBack1 + 2.
        back = NodeColour(this, colours, NodeExtra::StateBack1 + state - 1);
        fore = NodeColour(this, colours, NodeExtra::StateFore1 + state - 1);
    }
    const QColor backColour = Resolve(back, pal, treeBack);
    const QColor foreColour = Resolve(fore, pal, v.s.foreColor);
    const QColor treeBackColour = Resolve(treeBack, pal, platform::SystemColour(platform::COLOR_WINDOW));

    QRect textBox = g.label;
    if (!g.number.isEmpty())
        textBox = textBox.united(g.number);
    const QRect fillBox = fullRow ? g.row : textBox;
    // paintEvent has already filled the area with the tree's background, so an equal colour needs
    // no second fill.
    if (backColour != treeBackColour)
        p.fillRect(fillBox, backColour);

    // Tree lines.
    if (ShowsLines()) {
        const QBrush dots(Resolve(v.s.lineColor, pal, platform::SystemColour(platform::COLOR_BTNSHADOW)),
                          Qt::Dense4Pattern);
        const int roots = RootColumns();
        const int top = g.row.top();
        const int mid = top + v.rowHeight / 2;
        const int x0 = -horizontalScrollBar()->value();
        // Draws the lines of ancestors whose branches continue below this row. With depth 2 and a
        // root column they stand at x 9 and 28. Without a root column, level 0 gives column -1 and
        // is skipped.
        for (int a = 0; a < depth; ++a) {
            const int column = a + roots - 1;
            if (column >= 0 && cursor.HasNextSibling(a))
                DottedRect(p, dots, x0 + column * indentWidth() + indentWidth() / 2, top, 1, v.rowHeight);
        }
        if (!g.cell.isEmpty()) {
            const int cx = g.cell.left() + indentWidth() / 2;
            // The very first row has nothing above it, so its line starts at the middle; a last
            // sibling's line ends there, which forms the corner.
            const bool firstRoot = depth == 0 && m_model->PrevSibling(node) == nullptr;
            const int y1 = firstRoot ? mid : top;
            const int y2 = cursor.HasNextSibling(depth) ? g.row.bottom() : mid;
            DottedRect(p, dots, cx, y1, 1, y2 - y1 + 1);
            DottedRect(p, dots, cx, mid, g.cell.right() - cx + 1, 1);
        }
    }

    const QColor markColour = Resolve(static_cast<platform::OleColor>(v.s.colourSetting1), pal,
                                      platform::SystemColour(platform::COLOR_BTNSHADOW));
    // Expand button: a crisp box with a minus, and a plus while collapsed.
    if (!g.button.isEmpty()) {
        const QRect& b = g.button;
        // Painted after the tree lines and filled with the tree's background, so the lines do not
        // show through the box.
        p.fillRect(b, treeBackColour);
        FrameRect(p, b, markColour);
        // The size of 9 is odd, so the bars have an exact centre: both are 5 pixels long and cross
        // at offset 4.
        const int cy = b.top() + b.height() / 2;
        const int cx = b.left() + b.width() / 2;
        p.fillRect(QRect(b.left() + 2, cy, b.width() - 4, 1), markColour);
        if (!node->Has(kExpanded))
            p.fillRect(QRect(cx, b.top() + 2, 1, b.height() - 4), markColour);
    }

    // Check box: frame in ColourSetting1, tick in ColourSetting2.
    if (!g.check.isEmpty()) {
        const QRect c = g.check.adjusted(0, 0, -1, -1);
        p.fillRect(g.check, treeBackColour);
        FrameRect(p, g.check, markColour);
        if (node->Has(kChecked)) {
            const QColor tick = Resolve(static_cast<platform::OleColor>(v.s.colourSetting2), pal,
                                        platform::SystemColour(platform::COLOR_WINDOWTEXT));
            QPen pen(tick, 2.0);
            pen.setCapStyle(Qt::SquareCap);
            // Saved and restored so that antialiasing and the thick pen do not carry over into the
            // parts drawn next.
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(pen);
            // The box without its last row and column is 12 wide, so for a box at the origin the
            // tick runs through (3, 6), (5.5, 8) and (8.5, 3).
            const QPointF pts[3] = {QPointF(c.left() + 3, c.top() + c.height() / 2.0),
                                    QPointF(c.left() + c.width() / 2.0 - 0.5, c.bottom() - 3),
                                    QPointF(c.right() - 2.5, c.top() + 3)};
            p.drawPolyline(pts, 3);
            p.restore();
        }
    }

    // Image: the selected image while selected, when one was given.
    if (!g.image.isEmpty()) {
        // A selected image of -1 means none was given, and the normal image is used. A negative
        // result draws nothing, but the space stays reserved.
        const int index = selected && node->SelectedImage() != -1 ? node->SelectedImage() : node->image;
        if (index >= 0)
            platform::DrawImageListImage(p, v.s.imageList, index, g.image);
    }

    // Caption and item number.
    p.setPen(foreColour);
    // A node font taller than the row stays inside its row.
    const bool tall = caption.Height() > g.row.height();
    // The clip is set only for tall fonts, and the same flag guards the matching restore.
    if (tall) {
        p.save();
        p.setClipRect(g.row);
    }
    caption.Draw(p, g.label.left() + textPadding(), g.row.top(), g.row.height());
    if (tall)
        p.restore();
    if (!g.number.isEmpty()) {
        // Geometry measured the number with the tree's font, so it must be drawn with that font
        // and not with the node's.
        p.setFont(v.font);
        p.setPen(Resolve(static_cast<platform::OleColor>(v.s.colourSetting3), pal,
                         platform::SystemColour(platform::COLOR_GRAYTEXT)));
        p.drawText(g.number.adjusted(textPadding(), 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("(%1)").arg(node->extra->itemNumber));
    }

    // Focus rectangle around the selection while the tree has focus.
    if (selected && hasFocus()) {
        QPen pen(foreColour, 1, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // On the pixels' centres, so the line covers whole device pixels at every ratio.
        p.drawRect(QRectF(fullRow ? g.row : textBox).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // The right edge of the text is returned, not that of the full-row fill. Otherwise the
    // viewport's own width would enter the content width that paintEvent collects.
    return textBox.right();
}

} // namespace ondo
