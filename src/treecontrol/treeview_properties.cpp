// The program's tree view settings: the design-time property bag, read through one table, and the
// run-time properties, each checked and translated into the core's setting (ints to its enums,
// the program's colours to the core's, font objects to fonts); the image list as an image source.

#include "platform/forms/screen.h"
#include "platform/gdi/imagelist.h"
#include "platform/runtime/errors.h"
#include "treecontrol/corenames.h"
#include "treecontrol/treeview.h"
#include "treecontrol/treeview_binding.h"

#include <utility>

namespace ondo {

using platform::OleColor;
using platform::RuntimeError;

namespace {

// Carries the tree's settings between the program's values and the core's. ReadProperties looks up
// each bag entry in kStoredSettings; the function found there unwraps the variant and calls the
// same public setter that run-time code uses, so design-time values meet the same checks. Setters
// check first, then translate and store; getters translate back. Most values live in the core
// alone, while the image list handle, the font object, the drag auto-expand number and the event
// flag are kept in m_binding.
[[noreturn]] void FailValue(const QString& what) {
    throw RuntimeError(platform::kErrInvalidProperty, QStringLiteral("Invalid property value: %1").arg(what));
}

// Reports a stored value of the wrong type, whereas FailValue reports one of the right type but
// out of bounds. Because it never returns, AsInt and AsBool can end with the call and need no
// return after it.
[[noreturn]] void FailType(const QString& key, const char* type) {
    throw RuntimeError(
        platform::kErrTypeMismatch,
        QStringLiteral("Type mismatch: the setting \"%1\" needs %2").arg(key, QLatin1String(type)));
}

// Both bounds are allowed values. Setters call this before touching the core, so a rejected value
// leaves the old setting in place.
void CheckRange(const char* name, int value, int low, int high) {
    if (value < low || value > high)
        FailValue(QStringLiteral("%1 must be %2 to %3, not %4")
                      .arg(QLatin1String(name))
                      .arg(low)
                      .arg(high)
                      .arg(value));
}

// Throws when ResolveColour yields nothing for the value. The message pads the number to eight hex
// digits, so 255 would read 0x000000ff.
void CheckColour(const char* name, OleColor colour) {
    if (!platform::ResolveColour(colour))
        FailValue(QStringLiteral("%1 0x%2 is not a colour")
                      .arg(QLatin1String(name))
                      .arg(colour, 8, 16, QLatin1Char('0')));
}

} // namespace

// --- The property bag -------------------------------------------------------------------------

namespace {

// Takes only the exact variant alternative and converts nothing: a Boolean stored under an integer
// setting throws instead of becoming 0 or 1.
std::int32_t AsInt(const PropertyValue& value, const QString& key) {
    if (const auto* v = std::get_if<std::int32_t>(&value))
        return *v;
    FailType(key, "a 32-bit integer");
}

// Equally strict the other way: an integer 1 stored for "checkboxes" is a type mismatch, not True.
bool AsBool(const PropertyValue& value, const QString& key) {
    if (const auto* v = std::get_if<bool>(&value))
        return *v;
    FailType(key, "a Boolean");
}

using ApplyFn = void (*)(TreeView&, const PropertyValue&, const QString&);

// The setter is a template argument, not a captured value, so each instantiation is a plain
// function that fits ApplyFn and can sit in the table.
template <void (TreeView::*Set)(int)> void ApplyInt(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(AsInt(v, k));
}
template <void (TreeView::*Set)(bool)> void ApplyBool(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(AsBool(v, k));
}
// Colours are stored as signed integers, so one with the top bit set arrives negative: -2147483643
// stands for 0x80000005. The cast restores the unsigned form before the setter checks it.
template <void (TreeView::*Set)(OleColor)>
void ApplyColour(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(static_cast<OleColor>(AsInt(v, k)));
}

// The extents are stored in HIMETRIC units (1/2540 inch).
void ApplyExtentX(TreeView& t, const PropertyValue& v, const QString& k) {
    // An inch is 2540 HIMETRIC units or 1440 twips, so a stored 5080 gives 2880 twips. The 1440.0
    // makes the product a double, which keeps large extents from overflowing an int. The current
    // height is passed back unchanged, so the two extents can be applied in either order.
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

// Keys must be written in lower case, since ReadProperties lowers the bag's key and then compares
// exactly; an entry with a capital would never match. A new setting needs just a row here and a
// setter of a fitting signature.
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

// Settings are applied in the bag's order, not the table's. An error from a setter passes straight
// to the caller: entries before the bad one stay applied and those after it are not reached.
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

// --- The image list ---------------------------------------------------------------------------

int ImageListSource::count() const {
    return platform::ImageListImageCount(list);
}
QSize ImageListSource::size() const {
    return platform::ImageListImageSize(list);
}
// The mode is left unnamed and unused, so an image is drawn the same way in every mode.
void ImageListSource::paint(QPainter* painter, const QRect& rect, int index, Mode) const {
    platform::DrawImageListImage(*painter, list, index, rect);
}

// --- Run-time properties ----------------------------------------------------------------------

using Core = OndoTreeView::TreeView;

// The empty Node stands for "no parent", which makes this the collection of root nodes.
Nodes TreeView::GetNodes() {
    return Nodes(this, Node());
}

Node TreeView::SelectedItem() const {
    return Node(selectedNode());
}

platform::Handle TreeView::ImageList() const {
    return m_binding->images.list;
}
// The core gets a pointer to the source inside m_binding, the same one on each call; only the
// handle behind it changes. That object must therefore live as long as the core may paint from it.
void TreeView::SetImageList(platform::Handle hIml) {
    m_binding->images.list = hIml;
    setImageSource(&m_binding->images);
}

bool TreeView::HistoryStyle() const {
    return historyStyle();
}
void TreeView::SetHistoryStyle(bool on) {
    setHistoryStyle(on);
}
bool TreeView::ItemNumbering() const {
    return itemNumbers();
}
void TreeView::SetItemNumbering(bool on) {
    setItemNumbers(on);
}
bool TreeView::DemoOption() const {
    return hotTracking();
}
// Switches the core's hot tracking.
void TreeView::SetDemoOption(bool on) {
    setHotTracking(on);
}

namespace {

// The program's value of a tree colour: the one it set, or the system colour of the default.
OleColor ProgramValue(const Core& tree, Core::ColorRole role) {
    return ProgramColour(tree.color(role));
}

} // namespace

// The colour of the core's expand buttons, handed out as a signed integer, so a value with the top
// bit set reads as negative.
std::int32_t TreeView::ColourSetting1() const {
    return static_cast<std::int32_t>(ProgramValue(*this, Core::ButtonColor));
}
void TreeView::SetColourSetting1(std::int32_t value) {
    setColor(Core::ButtonColor, CoreColour(static_cast<OleColor>(value)));
}
// The colour of the check marks.
std::int32_t TreeView::ColourSetting2() const {
    return static_cast<std::int32_t>(ProgramValue(*this, Core::CheckMarkColor));
}
void TreeView::SetColourSetting2(std::int32_t value) {
    setColor(Core::CheckMarkColor, CoreColour(static_cast<OleColor>(value)));
}
// The colour of the item numbers.
std::int32_t TreeView::ColourSetting3() const {
    return static_cast<std::int32_t>(ProgramValue(*this, Core::ItemNumberColor));
}
void TreeView::SetColourSetting3(std::int32_t value) {
    setColor(Core::ItemNumberColor, CoreColour(static_cast<OleColor>(value)));
}

// The number is the core's set of display parts, cast without translation, so the program's bits
// and the core's flags must keep the same values.
int TreeView::Style() const {
    return static_cast<int>(displayParts());
}
void TreeView::SetStyle(int style) {
    // 0 to 7 covers each combination of three flag bits; 5, for example, is bits 4 and 1 together.
    CheckRange("style", style, 0, 7);
    setDisplayParts(Core::DisplayParts(style));
}

int TreeView::LineStyle() const {
    return lineStyle() == Core::RootLines ? 1 : 0;
}
// After the check only 0 and 1 remain, so the conditional covers both; 2 throws and the lines stay
// as they were.
void TreeView::SetLineStyle(int lineStyle) {
    CheckRange("linestyle", lineStyle, 0, 1);
    setLineStyle(lineStyle == 1 ? Core::RootLines : Core::TreeLines);
}

int TreeView::BorderStyle() const {
    return borderStyle() == Core::SunkenBorder ? 1 : 0;
}
void TreeView::SetBorderStyle(int borderStyle) {
    CheckRange("borderstyle", borderStyle, 0, 1);
    setBorderStyle(borderStyle == 1 ? Core::SunkenBorder : Core::NoBorder);
}

bool TreeView::Checkboxes() const {
    return checkBoxes();
}
void TreeView::SetCheckboxes(bool on) {
    setCheckBoxes(on);
}
bool TreeView::FullRowSelect() const {
    return fullRowSelect();
}
void TreeView::SetFullRowSelect(bool on) {
    setFullRowSelect(on);
}
bool TreeView::LabelEdit() const {
    return labelEditing();
}
void TreeView::SetLabelEdit(bool on) {
    setLabelEditing(on);
}
// Maps to the core's single-expand setting, not to its selection mode.
bool TreeView::SingleSel() const {
    return singleExpand();
}
void TreeView::SetSingleSel(bool on) {
    setSingleExpand(on);
}
bool TreeView::NoCustomDraw() const {
    return !nodeFormatting();
}
// The sense is inverted: True turns the core's node formatting off, and the getter negates it
// back.
void TreeView::SetNoCustomDraw(bool on) {
    setNodeFormatting(!on);
}

// Any core drag mode other than ManualDrag reads as 0.
int TreeView::OleDropMode() const {
    return dragMode() == Core::ManualDrag ? 1 : 0;
}
void TreeView::SetOleDropMode(int mode) {
    CheckRange("oledropmode", mode, 0, 1);
    setDragMode(mode == 1 ? Core::ManualDrag : Core::NoDrag);
}

// Read from the binding, because the core is only told on or off and could not give the number
// back.
int TreeView::DragAutoExpand() const {
    return m_binding->dragAutoExpand;
}
// Any number is accepted and any but 0 switches the core on: after 5 the core has true, while
// DragAutoExpand() still returns 5.
void TreeView::SetDragAutoExpand(int value) {
    m_binding->dragAutoExpand = value;
    setDragAutoExpand(value != 0);
}

OleColor TreeView::BackColor() const {
    return ProgramValue(*this, Core::BackgroundColor);
}
void TreeView::SetBackColor(OleColor colour) {
    CheckColour("backcolor", colour);
    setColor(Core::BackgroundColor, CoreColour(colour));
}
OleColor TreeView::ForeColor() const {
    return ProgramValue(*this, Core::ForegroundColor);
}
void TreeView::SetForeColor(OleColor colour) {
    CheckColour("forecolor", colour);
    setColor(Core::ForegroundColor, CoreColour(colour));
}
OleColor TreeView::LineColor() const {
    return ProgramValue(*this, Core::LineColor);
}
void TreeView::SetLineColor(OleColor colour) {
    CheckColour("linecolor", colour);
    setColor(Core::LineColor, CoreColour(colour));
}
OleColor TreeView::SelectedBackColor() const {
    return ProgramValue(*this, Core::SelectedBackgroundColor);
}
void TreeView::SetSelectedBackColor(OleColor colour) {
    CheckColour("selectedbackcolor", colour);
    setColor(Core::SelectedBackgroundColor, CoreColour(colour));
}
OleColor TreeView::SelectedForeColor() const {
    return ProgramValue(*this, Core::SelectedForegroundColor);
}
void TreeView::SetSelectedForeColor(OleColor colour) {
    CheckColour("selectedforecolor", colour);
    setColor(Core::SelectedForegroundColor, CoreColour(colour));
}

platform::FontObject TreeView::Font() const {
    return m_binding->font;
}
// Keeps the program's font object beside the QFont made from it, so Font() returns what was set
// and needs no conversion back.
void TreeView::SetFont(const platform::FontObject& font) {
    m_binding->font = font;
    setFont(font.ToQFont());
}

bool TreeView::EventsSuppressed() const {
    return m_binding->eventsSuppressed;
}
// A plain flag, not a counter: one call with false ends the suppression, however many calls with
// true came before.
void TreeView::SetEventsSuppressed(bool suppressed) {
    m_binding->eventsSuppressed = suppressed;
}

} // namespace ondo
