// The tree view's settings: the design-time property bag, read through one table, and the
// run-time properties, each set through Apply with the kind of refresh it needs.

#include "platform/forms/screen.h"
#include "platform/gdi/imagelist.h"
#include "platform/runtime/errors.h"
#include "treecontrol/corenames.h"
#include "treecontrol/treeview.h"
#include "treecontrol/treeview_p.h"

#include <utility>

namespace ondo {

using platform::OleColor;
using platform::RuntimeError;

namespace {

[[noreturn]] void FailValue(const QString& what) {
    throw RuntimeError(platform::kErrInvalidProperty, QStringLiteral("Invalid property value: %1").arg(what));
}

[[noreturn]] void FailType(const QString& key, const char* type) {
    throw RuntimeError(
        platform::kErrTypeMismatch,
        QStringLiteral("Type mismatch: the setting \"%1\" needs %2").arg(key, QLatin1String(type)));
}

void CheckRange(const char* name, int value, int low, int high) {
    if (value < low || value > high)
        FailValue(QStringLiteral("%1 must be %2 to %3, not %4")
                      .arg(QLatin1String(name))
                      .arg(low)
                      .arg(high)
                      .arg(value));
}

void CheckColour(const char* name, OleColor colour) {
    if (!platform::ResolveColour(colour))
        FailValue(QStringLiteral("%1 0x%2 is not a colour")
                      .arg(QLatin1String(name))
                      .arg(colour, 8, 16, QLatin1Char('0')));
}

} // namespace

// --- The property bag -------------------------------------------------------------------------

namespace {

std::int32_t AsInt(const PropertyValue& value, const QString& key) {
    if (const auto* v = std::get_if<std::int32_t>(&value))
        return *v;
    FailType(key, "a 32-bit integer");
}

bool AsBool(const PropertyValue& value, const QString& key) {
    if (const auto* v = std::get_if<bool>(&value))
        return *v;
    FailType(key, "a Boolean");
}

using ApplyFn = void (*)(TreeView&, const PropertyValue&, const QString&);

template <void (TreeView::*Set)(int)> void ApplyInt(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(AsInt(v, k));
}
template <void (TreeView::*Set)(bool)> void ApplyBool(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(AsBool(v, k));
}
template <void (TreeView::*Set)(OleColor)>
void ApplyColour(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(static_cast<OleColor>(AsInt(v, k)));
}

// The extents are stored in HIMETRIC units (1/2540 inch).
void ApplyExtentX(TreeView& t, const PropertyValue& v, const QString& k) {
    t.resize(platform::TwipsToPixelsX(AsInt(v, k) * 1440.0 / 2540.0), t.height());
}
void ApplyExtentY(TreeView& t, const PropertyValue& v, const QString& k) {
    t.resize(t.width(), platform::TwipsToPixelsY(AsInt(v, k) * 1440.0 / 2540.0));
}
void ApplyFont(TreeView& t, const PropertyValue& v, const QString& k) {
    if (const auto* f = std::get_if<platform::FontObject>(&v))
        t.SetFont(*f);
    else
        FailType(k, "a font object");
}

struct StoredSetting {
    QLatin1StringView key;
    ApplyFn apply;
};

const StoredSetting kStoredSettings[] = {
    {QLatin1StringView("_extentx"), &ApplyExtentX},
    {QLatin1StringView("_extenty"), &ApplyExtentY},
    {QLatin1StringView("backcolor"), &ApplyColour<&TreeView::SetBackColor>},
    {QLatin1StringView("forecolor"), &ApplyColour<&TreeView::SetForeColor>},
    {QLatin1StringView("linecolor"), &ApplyColour<&TreeView::SetLineColor>},
    {QLatin1StringView("selectedbackcolor"), &ApplyColour<&TreeView::SetSelectedBackColor>},
    {QLatin1StringView("selectedforecolor"), &ApplyColour<&TreeView::SetSelectedForeColor>},
    {QLatin1StringView("borderstyle"), &ApplyInt<&TreeView::SetBorderStyle>},
    {QLatin1StringView("linestyle"), &ApplyInt<&TreeView::SetLineStyle>},
    {QLatin1StringView("style"), &ApplyInt<&TreeView::SetStyle>},
    {QLatin1StringView("oledropmode"), &ApplyInt<&TreeView::SetOleDropMode>},
    {QLatin1StringView("dragautoexpand"), &ApplyInt<&TreeView::SetDragAutoExpand>},
    {QLatin1StringView("checkboxes"), &ApplyBool<&TreeView::SetCheckboxes>},
    {QLatin1StringView("nocustomdraw"), &ApplyBool<&TreeView::SetNoCustomDraw>},
    {QLatin1StringView("historystyle"), &ApplyBool<&TreeView::SetHistoryStyle>},
    {QLatin1StringView("fullrowselect"), &ApplyBool<&TreeView::SetFullRowSelect>},
    {QLatin1StringView("singlesel"), &ApplyBool<&TreeView::SetSingleSel>},
    {QLatin1StringView("labeledit"), &ApplyBool<&TreeView::SetLabelEdit>},
    {QLatin1StringView("font"), &ApplyFont},
};

} // namespace

void TreeView::ReadProperties(const PropertyBag& bag) {
    for (const auto& [rawKey, value] : bag.entries) {
        const QString key = rawKey.toLower();
        for (const StoredSetting& setting : kStoredSettings) {
            if (setting.key == key) {
                setting.apply(*this, value, key);
                break;
            }
        }
        // Any other key belongs to a newer or older design: ignored.
    }
}

// --- Run-time properties ----------------------------------------------------------------------

Nodes TreeView::GetNodes() {
    return Nodes(this, Node());
}

Node TreeView::SelectedItem() const {
    return Node(m_model->Selected());
}

platform::Handle TreeView::ImageList() const {
    return m_view->s.imageList;
}

template <class T> void TreeView::Apply(T& setting, T value, Refresh refresh) {
    setting = std::move(value);
    SyncSettings();
    switch (refresh) {
    case Refresh::None:
        break;
    case Refresh::HotAndRepaint:
        m_view->controller.SetHot(nullptr);
        [[fallthrough]];
    case Refresh::Repaint:
        viewport()->update();
        break;
    case Refresh::Metrics:
        UpdateMetrics();
        break;
    }
}

void TreeView::SetImageList(platform::Handle hIml) {
    Apply(m_view->s.imageList, std::uint32_t(hIml), Refresh::Metrics);
}

bool TreeView::HistoryStyle() const {
    return m_view->s.historyStyle;
}
void TreeView::SetHistoryStyle(bool on) {
    Apply(m_view->s.historyStyle, on, Refresh::HotAndRepaint);
}

bool TreeView::ItemNumbering() const {
    return m_view->s.itemNumbering;
}
void TreeView::SetItemNumbering(bool on) {
    Apply(m_view->s.itemNumbering, on, Refresh::Repaint);
}

bool TreeView::DemoOption() const {
    return m_view->s.demoOption;
}
void TreeView::SetDemoOption(bool on) {
    Apply(m_view->s.demoOption, on, Refresh::HotAndRepaint);
}

std::int32_t TreeView::ColourSetting1() const {
    return m_view->s.colourSetting1;
}
void TreeView::SetColourSetting1(std::int32_t value) {
    Apply(m_view->s.colourSetting1, value, Refresh::Repaint);
}

std::int32_t TreeView::ColourSetting2() const {
    return m_view->s.colourSetting2;
}
void TreeView::SetColourSetting2(std::int32_t value) {
    Apply(m_view->s.colourSetting2, value, Refresh::Repaint);
}

std::int32_t TreeView::ColourSetting3() const {
    return m_view->s.colourSetting3;
}
void TreeView::SetColourSetting3(std::int32_t value) {
    Apply(m_view->s.colourSetting3, value, Refresh::Repaint);
}

int TreeView::Style() const {
    return m_view->s.style;
}
void TreeView::SetStyle(int style) {
    CheckRange("style", style, 0, 7);
    Apply(m_view->s.style, style, Refresh::Metrics);
}

int TreeView::LineStyle() const {
    return m_view->s.lineStyle;
}
void TreeView::SetLineStyle(int lineStyle) {
    CheckRange("linestyle", lineStyle, 0, 1);
    Apply(m_view->s.lineStyle, lineStyle, Refresh::Repaint);
}

int TreeView::BorderStyle() const {
    return m_view->s.borderStyle;
}
void TreeView::SetBorderStyle(int borderStyle) {
    CheckRange("borderstyle", borderStyle, 0, 1);
    Apply(m_view->s.borderStyle, borderStyle, Refresh::None);
    if (borderStyle == 0) {
        setFrameStyle(QFrame::NoFrame);
    } else {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(1);
    }
}

bool TreeView::Checkboxes() const {
    return m_view->s.checkboxes;
}
void TreeView::SetCheckboxes(bool on) {
    Apply(m_view->s.checkboxes, on, Refresh::Metrics);
}

bool TreeView::FullRowSelect() const {
    return m_view->s.fullRowSelect;
}
void TreeView::SetFullRowSelect(bool on) {
    Apply(m_view->s.fullRowSelect, on, Refresh::Repaint);
}

bool TreeView::LabelEdit() const {
    return m_view->s.labelEdit;
}
void TreeView::SetLabelEdit(bool on) {
    Apply(m_view->s.labelEdit, on, Refresh::None);
}

bool TreeView::SingleSel() const {
    return m_view->s.singleSel;
}
void TreeView::SetSingleSel(bool on) {
    Apply(m_view->s.singleSel, on, Refresh::None);
}

bool TreeView::NoCustomDraw() const {
    return m_view->s.noCustomDraw;
}
void TreeView::SetNoCustomDraw(bool on) {
    Apply(m_view->s.noCustomDraw, on, Refresh::Repaint);
}

int TreeView::OleDropMode() const {
    return m_view->s.oleDropMode;
}
void TreeView::SetOleDropMode(int mode) {
    CheckRange("oledropmode", mode, 0, 1);
    Apply(m_view->s.oleDropMode, mode, Refresh::None);
    setAcceptDrops(mode == 1);
    viewport()->setAcceptDrops(mode == 1);
}

int TreeView::DragAutoExpand() const {
    return m_view->s.dragAutoExpand;
}
void TreeView::SetDragAutoExpand(int value) {
    Apply(m_view->s.dragAutoExpand, value, Refresh::None);
}

OleColor TreeView::BackColor() const {
    return ProgramColour(m_model->Colours().back);
}
void TreeView::SetBackColor(OleColor colour) {
    CheckColour("backcolor", colour);
    Apply(m_model->Colours().back, CoreColour(colour), Refresh::Repaint);
}

OleColor TreeView::ForeColor() const {
    return ProgramColour(m_model->Colours().fore);
}
void TreeView::SetForeColor(OleColor colour) {
    CheckColour("forecolor", colour);
    Apply(m_model->Colours().fore, CoreColour(colour), Refresh::Repaint);
}

OleColor TreeView::LineColor() const {
    return m_view->s.lineColor;
}
void TreeView::SetLineColor(OleColor colour) {
    CheckColour("linecolor", colour);
    Apply(m_view->s.lineColor, colour, Refresh::Repaint);
}

OleColor TreeView::SelectedBackColor() const {
    return ProgramColour(m_model->Colours().selectedBack);
}
void TreeView::SetSelectedBackColor(OleColor colour) {
    CheckColour("selectedbackcolor", colour);
    Apply(m_model->Colours().selectedBack, CoreColour(colour), Refresh::Repaint);
}

OleColor TreeView::SelectedForeColor() const {
    return ProgramColour(m_model->Colours().selectedFore);
}
void TreeView::SetSelectedForeColor(OleColor colour) {
    CheckColour("selectedforecolor", colour);
    Apply(m_model->Colours().selectedFore, CoreColour(colour), Refresh::Repaint);
}

platform::FontObject TreeView::Font() const {
    return m_view->s.font;
}
void TreeView::SetFont(const platform::FontObject& font) {
    Apply(m_view->s.font, font, Refresh::Metrics);
}

bool TreeView::EventsSuppressed() const {
    return m_view->eventsSuppressed;
}
void TreeView::SetEventsSuppressed(bool suppressed) {
    Apply(m_view->eventsSuppressed, suppressed, Refresh::None);
}

} // namespace ondo
