// The tree view's painting: the rows in the viewport, each in its parts (lines, button, check box,
// image, caption, focus), in the boxes the row layout gives. Only the rows in the viewport are
// visited: a RowCursor seeks the first one through the row index and walks on in display order,
// carrying the ancestors that indentation and tree lines need.
//
// Indicators follow the widget's style while their color is unset: expand buttons
// (PE_IndicatorBranch, with only State_Children and State_Open, so the style adds no lines of its
// own) while ButtonColor is unset; check boxes (PE_IndicatorItemViewItemCheck) while neither
// ButtonColor nor CheckMarkColor is, since the box is one indicator in both; the focus frame
// (PE_FrameFocusRect, shown as the style shows it in item views) while the caption color it
// follows is the tree's default, that is while the node has no selected caption color of its own
// and SelectedForegroundColor is unset. A color once set, even to its default value, draws the classic
// indicator in it. Tree lines are always the tree's own; unset, their color keeps 3:1 against the
// background. Under a dark palette, a palette caption color on a node's fixed back color that
// contrasts less than 4.5:1 gives way to the palette's Text or Base, whichever reads better.

#include "ondotreeview/captionimages.h"
#include "ondotreeview/captiontext.h"
#include "ondotreeview/contrast.h"
#include "ondotreeview/rastertarget.h"
#include "ondotreeview/textmatch.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QtMath>
#include <optional>

namespace OndoTreeView {

// --- RowCursor --------------------------------------------------------------------------------

void RowCursor::Chain(NodeData* n) {
    m_chain.clear();
    m_hasNext.clear();
    for (NodeData* a = n; a && !a->Has(kIsRoot); a = a->parent)
        m_chain.push_back(a);
    std::reverse(m_chain.begin(), m_chain.end());
    for (NodeData* a : m_chain)
        m_hasNext.push_back(m_model.HasNextSibling(a));
}

bool RowCursor::Seek(std::int32_t row) {
    m_pinned = false;
    NodeData* n = m_model.NodeAtRow(row);
    if (!n) {
        m_chain.clear();
        m_hasNext.clear();
        return false;
    }
    Chain(n);
    m_row = row;
    return true;
}

void RowCursor::Pin(NodeData* node, std::int32_t row) {
    Chain(node);
    m_row = row;
    m_pinned = true;
}

void RowCursor::Next() {
    if (m_chain.empty())
        return;
    ++m_row;
    if (m_model.FilterStands()) {
        NextFiltered();
        return;
    }
    NodeData* n = m_chain.back();
    if (n->Has(kExpanded) && n->ChildCount()) {
        m_chain.push_back(m_model.ChildAt(n, 0));
        m_hasNext.push_back(n->ChildCount() > 1);
        return;
    }
    while (!m_chain.empty()) {
        NodeData* last = m_chain.back();
        const bool more = m_hasNext.back();
        m_chain.pop_back();
        m_hasNext.pop_back();
        if (more) {
            NodeData* s = m_model.NextSibling(last);
            m_chain.push_back(s);
            m_hasNext.push_back(m_model.HasNextSibling(s));
            return;
        }
    }
}

void RowCursor::NextFiltered() {
    // Children and siblings the filter hides show no row: a few are passed over where they are,
    // a longer run by seeking the next row through the index.
    constexpr std::int32_t kSkipped = 8;
    const auto shownFrom = [this](NodeData* parent, std::int32_t position) -> NodeData* {
        const std::int32_t end = std::min<std::int32_t>(position + kSkipped, parent->children->Count());
        for (std::int32_t p = position; p < end; ++p) {
            NodeData* c = m_model.ChildAt(parent, static_cast<std::size_t>(p));
            if (c && !c->Has(kFilteredOut))
                return c;
        }
        return nullptr;
    };
    const auto push = [this](NodeData* c) {
        m_chain.push_back(c);
        m_hasNext.push_back(m_model.HasNextSibling(c));
    };
    NodeData* n = m_chain.back();
    if (n->Has(kExpanded) && n->Inner() > 0) {
        if (NodeData* c = shownFrom(n, 0)) {
            push(c);
            return;
        }
    } else {
        while (!m_chain.empty() && !m_hasNext.back()) {
            m_chain.pop_back();
            m_hasNext.pop_back();
        }
        if (m_chain.empty())
            return;
        NodeData* last = m_chain.back();
        NodeData* parent = last->parent;
        if (NodeData* s = shownFrom(parent, static_cast<std::int32_t>(m_model.PositionOf(last)) + 1)) {
            m_chain.pop_back();
            m_hasNext.pop_back();
            push(s);
            return;
        }
    }
    NodeData* next = m_model.NodeAtRow(m_row);
    if (!next) {
        m_chain.clear();
        m_hasNext.clear();
        return;
    }
    Chain(next);
}

// --- Painting ---------------------------------------------------------------------------------

namespace {

// Tree lines are dotted: filled with a checkerboard brush whose origin follows the scroll
// position, so the dots of one line meet across rows and keep their place while scrolling.
void DottedRect(QPainter& p, const QBrush& dots, const QRect& box) {
    p.fillRect(box, dots);
}

// A one-pixel outline of the whole of `r`, drawn as four filled strips: whole device pixels at
// every device pixel ratio, where a pen's line on integer coordinates straddles the device pixels
// at a ratio of 2 and shifts the outline by half a pixel.
void FrameRect(QPainter& p, const QRect& r, const QColor& color) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), color);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), color);
}

} // namespace

void TreeView::paintEvent(QPaintEvent* event) {
    const QRect viewportRect = viewport()->rect();
    const QRegion& region = event->region();
    // A paint of the whole viewport, or of the rows that changed (see treeview_repaint.cpp).
    const bool full = region.rectCount() == 1 && event->rect().contains(viewportRect);
    d->PaintStarts(full);
    QPainter painter(viewport());
    // The dots of tree lines scale with the device pixel ratio: a dense screen shows the same dots.
    painter.setRenderHint(QPainter::NonCosmeticBrushPatterns);
    const QColor back = resolvedColor(BackgroundColor);
    for (const QRect& rect : region)
        painter.fillRect(rect, back);
    const TreeLayout& layout = d->layout;
    PaintCaches& caches = layout.Caches();
    caches.paintedRows.Begin(layout.TopRow());
    const int hOffset = layout.XOffset();
    // The dots keep their parity in content coordinates; mirrored, the viewport's width joins in.
    const int mirror = layout.RightToLeft() ? viewportRect.width() - 1 : 0;
    painter.setBrushOrigin((layout.TopRow() * layout.RowHeight() + hOffset + mirror) & 1, 0);
    painter.setLayoutDirection(layoutDirection());
    PaintSetup setup = d->SetUpPaint();
    // Captions are kept as images only where a copy of their pixels is exact, the glyphs falling on
    // the same subpixels as when drawn.
    if (const std::optional<RasterTarget> raster = ExactRasterTarget(painter)) {
        setup.ratio = raster->ratio;
        setup.format = raster->image->format();
        setup.captionImages = true;
        caches.captionImages.BeginPaint(full);
    }
    // The rows the region reaches, each painted once even where the region's boxes share it.
    std::vector<std::pair<std::int32_t, std::int32_t>> spans; // first and last row, in order
    for (const QRect& rect : region) {
        const std::int32_t first = layout.RowAt(std::max(0, rect.top()));
        const std::int32_t last = layout.RowAt(std::max(0, rect.bottom()));
        spans.emplace_back(first, last);
    }
    std::sort(spans.begin(), spans.end());
    // The rows under the pinned band are not drawn: the band covers them.
    const std::vector<TreeLayout::Pinned> band = layout.PinnedRows();
    const auto bandRows = static_cast<std::int32_t>(band.size());
    RowCursor cursor(*d->model);
    int widest = 0;
    std::int32_t done = layout.TopRow() + bandRows - 1; // the last row painted or covered
    for (const auto& [from, to] : spans) {
        const std::int32_t first = std::max(from, done + 1);
        if (first > to)
            continue;
        if (cursor.Row() != first || !cursor.Node())
            if (!cursor.Seek(first))
                break;
        for (; cursor.Node() && cursor.Row() <= to; cursor.Next())
            widest = std::max(widest, d->PaintRow(painter, cursor.Node(), cursor, setup) + 1 + hOffset);
        done = std::max(done, to);
    }
    // The pinned band, each ancestor drawn as its own row is, at its place in the band; the
    // painter's clip keeps the drawing to the region asked for.
    if (bandRows > 0) {
        const int rowH = layout.RowHeight();
        const QRect bandRect(0, 0, viewportRect.width(), bandRows * rowH);
        if (region.intersects(bandRect)) {
            painter.fillRect(bandRect, back);
            RowCursor pinned(*d->model);
            for (std::int32_t k = 0; k < bandRows; ++k) {
                const TreeLayout::Pinned& p = band[static_cast<std::size_t>(k)];
                // The dots of its lines fall as they do on its own row.
                painter.setBrushOrigin(((p.row - k) * rowH + hOffset + mirror) & 1, 0);
                pinned.Pin(p.node, layout.TopRow() + k);
                widest = std::max(widest, d->PaintRow(painter, p.node, pinned, setup) + 1 + hOffset);
            }
            // A thin line in the tree lines' unset color closes the band, on its last pixel row, so
            // that the rows below it show as they are.
            painter.fillRect(QRect(0, bandRect.bottom(), bandRect.width(), 1),
                             UnsetLineColor(palette(), setup.treeBack));
            d->paintedBand.clear();
            for (const TreeLayout::Pinned& p : band)
                d->paintedBand.push_back(p.node);
        }
    } else if (full) {
        d->paintedBand.clear();
    }
    d->NoteRowWidth(widest + TreeLayout::kTextPadding);
}

namespace {

// What the parts of one row are painted with.
struct RowPaint {
    QPainter& p;
    const RowBoxes& g;
    const NodeData* node;
    const PaintSetup& setup;
    const QWidget* widget; // the tree, for its style
    QColor under;          // the row's background where its button is: the row's or a full row's
    QColor base;           // the row's background: the tree's, or AlternateBase on alternate rows
    PaintCaches& caches;
    Qt::CheckState check; // the node's check state
};

// Tree lines: the ancestors' verticals that continue below, and this row's own elbow, from the
// row's logical boxes `g`, drawn mirrored right to left.
void PaintLines(const RowPaint& r, const RowBoxes& g, const RowCursor& cursor, const TreeLayout& layout,
                const QBrush& dots, bool firstRoot) {
    const auto dotted = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0)
            DottedRect(r.p, dots, layout.Visual(QRect(x, y, w, h)));
    };
    const int depth = cursor.Depth();
    const int indent = TreeLayout::kIndentWidth;
    const int top = g.row.top();
    const int rowH = g.row.height();
    const int mid = top + rowH / 2;
    const int x0 = -layout.XOffset();
    for (int a = 0; a < depth; ++a) {
        const int column = a + layout.RootColumns() - 1;
        if (column >= 0 && cursor.HasNextSibling(a))
            dotted(x0 + column * indent + indent / 2, top, 1, rowH);
    }
    if (g.cell.isEmpty())
        return;
    const int cx = g.cell.left() + indent / 2;
    const int y1 = firstRoot ? mid : top;
    const int y2 = cursor.HasNextSibling(depth) ? g.row.bottom() : mid;
    dotted(cx, y1, 1, y2 - y1 + 1);
    dotted(cx, mid, g.cell.right() - cx + 1, 1);
}

// Expand button: the style's branch indicator on the row's background, or a crisp box in the tree's
// back color with a minus, and a plus while collapsed, in the button color. Either covers the
// tree lines under it.
void PaintButton(const RowPaint& r) {
    const QRect& b = r.g.button;
    if (b.isEmpty())
        return;
    if (r.setup.styleButtons) {
        r.p.fillRect(b, r.under);
        QStyleOption option = r.setup.option;
        option.rect = b;
        option.state = (option.state & QStyle::State_Enabled) | QStyle::State_Children;
        if (r.node->Has(kExpanded))
            option.state |= QStyle::State_Open;
        // On a row filled in its own color, the style's ink (the palette's text colors) may not
        // show: it then takes whichever of Text and Base reads better there.
        if (r.under != r.base) {
            const QColor ink =
                ReadableTextColor(option.palette, option.palette.color(QPalette::WindowText), r.under);
            option.palette = r.caches.inkPalettes.With(option.palette, ink);
        }
        r.widget->style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &r.p, r.widget);
        return;
    }
    const QColor& mark = r.setup.button;
    r.p.fillRect(b, r.base);
    FrameRect(r.p, b, mark);
    const int cy = b.top() + b.height() / 2;
    const int cx = b.left() + b.width() / 2;
    r.p.fillRect(QRect(b.left() + 2, cy, b.width() - 4, 1), mark);
    if (!r.node->Has(kExpanded))
        r.p.fillRect(QRect(cx, b.top() + 2, 1, b.height() - 4), mark);
}

// Check box: the style's item check box, or a frame in the button color with a tick in the
// check-mark color.
void PaintCheckBox(const RowPaint& r) {
    if (r.g.check.isEmpty())
        return;
    if (r.setup.styleCheckBoxes) {
        r.p.fillRect(r.g.check, r.under);
        QStyleOptionViewItem option;
        static_cast<QStyleOption&>(option) = r.setup.option;
        option.rect = r.g.check;
        option.state = (option.state & QStyle::State_Enabled) |
                       (r.check == Qt::Checked            ? QStyle::State_On
                        : r.check == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                          : QStyle::State_Off);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        r.widget->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &r.p, r.widget);
        return;
    }
    const QRect c = r.g.check.adjusted(0, 0, -1, -1);
    r.p.fillRect(r.g.check, r.base);
    FrameRect(r.p, r.g.check, r.setup.button);
    if (r.check == Qt::PartiallyChecked) {
        // Partly checked: a square in the check-mark color, as a tri-state box draws it.
        const int inset = std::max(3, r.g.check.width() / 4);
        r.p.fillRect(r.g.check.adjusted(inset, inset, -inset, -inset), r.setup.tick);
        return;
    }
    if (r.check != Qt::Checked)
        return;
    QPen pen(r.setup.tick, 2.0);
    pen.setCapStyle(Qt::SquareCap);
    r.p.save();
    r.p.setRenderHint(QPainter::Antialiasing, true);
    r.p.setPen(pen);
    const QPointF pts[3] = {QPointF(c.left() + 3, c.top() + c.height() / 2.0),
                            QPointF(c.left() + c.width() / 2.0 - 0.5, c.bottom() - 3),
                            QPointF(c.right() - 2.5, c.top() + 3)};
    r.p.drawPolyline(pts, 3);
    r.p.restore();
}

// Image: the selected image while selected, when one was given; a disabled row's image is drawn as
// a cut node's is, dimmed.
void PaintImage(const RowPaint& r, const ImageSource* images, bool selected) {
    if (r.g.image.isEmpty() || !images)
        return;
    const int index = selected && r.node->SelectedImage() != -1 ? r.node->SelectedImage() : r.node->image;
    if (index >= 0 && index < images->count())
        images->paint(&r.p, r.g.image, index,
                      r.node->Has(kDisabled) ? ImageSource::Mode::Cut : ImageSource::Mode::Normal);
}

// Caption: drawn, or copied from its image.
void PaintCaption(const RowPaint& r, const CaptionText& caption, const QColor& fore) {
    r.p.setPen(fore);
    // A node font taller than the row stays inside its row.
    const bool tall = caption.Height() > r.g.row.height();
    if (tall) {
        r.p.save();
        r.p.setClipRect(r.g.row);
    }
    caption.Draw(r.p, r.g.label.left() + TreeLayout::kTextPadding, r.g.row.top(), r.g.row.height());
    if (tall)
        r.p.restore();
}

// Item number, after the caption.
void PaintNumber(const RowPaint& r, const QString& number, const QFont& numberFont,
                 const QColor& numberColor) {
    if (number.isEmpty())
        return;
    r.p.setFont(numberFont);
    r.p.setPen(numberColor);
    // The padding on the side toward the caption.
    if (r.widget->layoutDirection() == Qt::RightToLeft)
        r.p.drawText(r.g.number.adjusted(0, 0, -TreeLayout::kTextPadding, 0),
                     Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, number);
    else
        r.p.drawText(r.g.number.adjusted(TreeLayout::kTextPadding, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, number);
}

// Focus rectangle around the selection while the tree has focus: the style's focus frame, or a
// dotted one in the caption's color.
void PaintFocus(const RowPaint& r, const QColor& fore, const QColor& back, const QRect& box, bool styled) {
    if (styled) {
        QStyleOptionFocusRect option;
        static_cast<QStyleOption&>(option) = r.setup.option;
        option.rect = box;
        option.backgroundColor = back;
        r.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &r.p, r.widget);
        return;
    }
    QPen pen(fore, 1, Qt::DotLine);
    r.p.setPen(pen);
    r.p.setBrush(Qt::NoBrush);
    // On the pixels' centres, so the line covers whole device pixels at every ratio.
    r.p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace

PaintSetup TreeViewPrivate::SetUpPaint() const {
    PaintSetup setup;
    setup.option.initFrom(&q);
    const auto isSet = [this](TreeView::ColorRole role) {
        return colorSet[static_cast<std::size_t>(role)];
    };
    setup.styleButtons = !isSet(TreeView::ButtonColor);
    setup.styleCheckBoxes = !isSet(TreeView::ButtonColor) && !isSet(TreeView::CheckMarkColor);
    setup.selectedForeSet = isSet(TreeView::SelectedForegroundColor);
    setup.darkPalette = IsDarkPalette(q.palette());
    setup.treeBack = Resolved(model->Colors().back, TreeView::BackgroundColor);
    setup.alternateBack = q.palette().color(QPalette::AlternateBase);
    setup.button = Resolved(s.buttonColor, TreeView::ButtonColor);
    setup.tick = Resolved(s.checkMarkColor, TreeView::CheckMarkColor);
    setup.line = isSet(TreeView::LineColor) ? Resolved(s.lineColor, TreeView::LineColor)
                                            : UnsetLineColor(q.palette(), setup.treeBack);
    setup.itemNumber = Resolved(s.itemNumberColor, TreeView::ItemNumberColor);
    return setup;
}

int TreeViewPrivate::PaintRow(QPainter& p, NodeData* node, const RowCursor& cursor, const PaintSetup& setup) {
    const bool selected = model->IsSelected(node);
    const bool current = model->Current() == node;
    const bool hot = controller.Hot() == node;
    const bool focus = q.hasFocus();
    RowBoxes g = layout.RowStart(node, cursor.Depth(), cursor.Row());
    QFont font = layout.NodeFont(node);
    if (hot && s.historyStyle)
        font.setUnderline(true);

    RowState state = RowState::Normal;
    if (dropTarget.data_ptr() == node)
        state = RowState::DropTarget;
    else if (selected)
        state = focus ? RowState::SelectedFocused : RowState::SelectedUnfocused;
    else if (hot)
        state = RowState::Hot;
    const TreeColors& treeColors = model->Colors();
    const NodeData* colors = s.nodeFormatting ? node : nullptr;
    const ColorRoles roles = RolesOf(state);
    const Color back = Effective(NodeColor(treeColors, colors, roles.back), TreeView::BackgroundColor);
    const Color fore = Effective(NodeColor(treeColors, colors, roles.fore), TreeView::ForegroundColor);
    // Alternate rows show the palette's AlternateBase where the row would show the tree's back
    // color, as Qt's item views draw them.
    const QColor rowBase =
        s.alternatingRowColors && (cursor.Row() & 1) ? setup.alternateBack : setup.treeBack;
    const bool ownBack = colors && colors->Extra() && colors->Extra()->Has(roles.back);
    QColor backgroundColor = back.resolve(q.palette());
    if (!ownBack && backgroundColor == setup.treeBack)
        backgroundColor = rowBase;
    QColor foregroundColor = fore.resolve(q.palette());
    // A theme's text color on a back color the caller fixed: under a dark palette the two may
    // meet as light on light, which the caller never chose.
    if (setup.darkPalette && back.isFixed() && fore.isPaletteColor())
        foregroundColor = ReadableTextColor(q.palette(), foregroundColor, backgroundColor);
    // A disabled row's caption in the palette's disabled text, as Qt's item views draw it.
    if (node->Has(kDisabled) && !selected)
        foregroundColor = q.palette().color(QPalette::Disabled, QPalette::Text);

    // The caption is laid out once, for its width and for drawing; only what can show in the
    // viewport is drawn, and the row's start is known before the caption. A caption painted alike
    // before comes from its image, with its width, and is not laid out at all. Right to left the
    // caption's box ends where the row starts: its width is known only once laid out.
    const bool rtl = layout.RightToLeft();
    const int width = q.viewport()->width();
    const int logicalTextLeft = g.label.left() + TreeLayout::kTextPadding;
    const int drawnWidth = rtl ? INT_MAX : width - logicalTextLeft;
    const QString shown = OneLineCaption(node->TextView(), kMaxDrawnChars);
    bool imageable = setup.captionImages && !shown.isEmpty() && g.label.left() >= 0;
    const QRawFont raw = layout.RawFontFor(node); // a node font is looked up by its key: once per row
    // A text filter's match shows its matched characters on a mark of the highlight color.
    qsizetype markStart = 0;
    qsizetype markLength = 0;
    QColor markColor;
    if (filterText && filterHighlight && model->IsFilterMatch(node) &&
        filterText->Span(shown, markStart, markLength)) {
        const QColor highlight = q.palette().color(QPalette::Highlight);
        markColor = QColor::fromRgbF(backgroundColor.redF() * 0.6f + highlight.redF() * 0.4f,
                                     backgroundColor.greenF() * 0.6f + highlight.greenF() * 0.4f,
                                     backgroundColor.blueF() * 0.6f + highlight.blueF() * 0.4f);
    } else {
        markLength = 0;
    }
    CaptionImages::Key key;
    CaptionImages::Entry* known = nullptr;
    if (imageable) {
        key = {shown,
               CaptionFont::Of(font, raw),
               foregroundColor.rgba(),
               backgroundColor.rgba(),
               drawnWidth,
               g.row.height(),
               setup.ratio,
               setup.format,
               rtl ? Qt::RightToLeft : Qt::LeftToRight,
               markStart,
               markLength,
               markLength > 0 ? markColor.rgba() : 0u};
        known = layout.Caches().captionImages.Find(key);
    }
    std::optional<CaptionText> caption;
    const auto layOut = [&]() -> const CaptionText& {
        if (!caption)
            caption.emplace(shown, font, raw, drawnWidth, layout.Shapes(),
                            rtl ? Qt::RightToLeft : Qt::LeftToRight);
        return *caption;
    };
    layout.SetTextWidth(g, node, known ? known->width : layOut().Width());
    // Right to left an image holds the whole caption: it serves only a row that shows all of it.
    if (rtl && g.label.right() >= width) {
        imageable = false;
        known = nullptr;
    }
    layout.Caches().paintedRows.Keep(cursor.Row(), node, g, model->TransientEpoch(), cursor.Pinned());

    const bool fullRow = s.fullRowSelect || s.historyStyle;
    // Drawn where the row shows: mirrored right to left.
    const RowBoxes vg = layout.Visual(g);
    const Qt::CheckState check = vg.check.isEmpty() ? Qt::Unchecked : model->CheckStateOf(node);
    const RowPaint r{p,    vg, node, setup, &q, fullRow ? backgroundColor : rowBase, rowBase, layout.Caches(),
                     check};
    const int textLeft = vg.label.left() + TreeLayout::kTextPadding;

    const QRect textBox = vg.Text();
    if (rowBase != setup.treeBack)
        p.fillRect(vg.row, rowBase);
    if (backgroundColor != rowBase)
        p.fillRect(fullRow ? vg.row : textBox, backgroundColor);
    if (layout.Options().lines) {
        const QBrush& dots = layout.Caches().dots.BrushFor(setup.line);
        PaintLines(r, g, cursor, layout, dots, cursor.Depth() == 0 && model->PrevSibling(node) == nullptr);
    }
    PaintButton(r);
    PaintCheckBox(r);
    PaintImage(r, s.images, selected);
    const QRect box = vg.label & QRect(0, vg.row.top(), width, vg.row.height());
    // A known caption is copied from its image, made here when it has none yet and may have one.
    if (known && (!known->image.isNull() ||
                  (!known->drawnOnly && layout.Caches().captionImages.MakeImage(*known, key, layOut(),
                                                                                vg.label, box, textLeft)))) {
        p.drawImage(box.topLeft(), known->image);
    } else {
        if (markLength > 0)
            p.fillRect(MarkBox(raw, shown, markStart, markLength, textLeft, layOut().Width(), vg.row.top(),
                               vg.row.height(), shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight),
                       markColor);
        PaintCaption(r, layOut(), foregroundColor);
        // Drawn alike by the last paint too, it gets its entry, and the next paint that shows it so
        // makes its image. A caption taller than its row is drawn clipped, always.
        if (imageable && !known) {
            if (CaptionImages::Entry* seen = layout.Caches().captionImages.Seen(key, caption->Width()))
                seen->drawnOnly = caption->Height() > g.row.height();
        }
    }
    PaintNumber(r, layout.ItemNumberText(node), q.font(), setup.itemNumber);
    if (current && focus) {
        // The frame follows the caption's color: the style's while that color is the tree's default.
        const bool ownFore = colors && colors->Extra() && colors->Extra()->Has(roles.fore);
        PaintFocus(r, foregroundColor, backgroundColor, fullRow ? vg.row : textBox,
                   !ownFore && !setup.selectedForeSet);
    }
    return g.Text().right();
}

} // namespace OndoTreeView
