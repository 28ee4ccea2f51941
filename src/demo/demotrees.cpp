// The demonstration trees. Each population takes 34 draws of the process's random generator in one
// fixed order, whatever the tree: a and b for the top node's image, a and b for the sub-items'
// image, then per sub-item r for its child count and a and b for its children's image. Arithmetic
// on the draws is done in double precision; the child count 5r + 2 rounds half to even.
//
// With no sample paths (a desktop that yields nothing the acceptance test keeps) the path-based
// image is index 0 of the system image list, the generic file icon, instead of a failed lookup.

#include "demo/demotrees.h"

#include "platform/controls/controls.h"
#include "platform/forms/forms.h"
#include "platform/runtime/arith.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/font.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/random.h"
#include "platform/shellns/shellns.h"
#include "treecontrol/imagelistcontrol.h"
#include "treecontrol/treeview.h"

#include <cmath>
#include <limits>

using platform::IntText;

namespace {

constexpr platform::OleColor kTopBack = 0x00B7FBFA;
constexpr platform::OleColor kTopStateFore3 = 0x00477574;
constexpr platform::OleColor kEvenBack = 0x0095E3E2;
constexpr platform::OleColor kOddBack = 0x00AAE6B7;
constexpr platform::OleColor kWindowText = 0x80000008;  // COLOR_WINDOWTEXT
constexpr platform::OleColor k3DHighlight = 0x80000014; // COLOR_3DHIGHLIGHT

} // namespace

DemoTrees::DemoTrees(const Controls& c, QObject* parent)
    : QObject(parent), m_tvwDemo(c.tvwDemo), m_tvwColours(c.tvwColours), m_tvwNumbers(c.tvwNumbers),
      m_tvwHistory(c.tvwHistory), m_ondoImageList1(c.ondoImageList1), m_chkHistory(c.chkHistory) {
    if (c.cmdClear)
        connect(c.cmdClear, &platform::CommandButton::Click, this, &DemoTrees::cmdClear_Click);
    if (c.cmdRepopulate)
        connect(c.cmdRepopulate, &platform::CommandButton::Click, this, &DemoTrees::cmdRepopulate_Click);
    if (c.chkHistory)
        connect(c.chkHistory, &platform::CheckBox::Click, this, &DemoTrees::chkHistory_Click);
}

DemoTrees::~DemoTrees() = default;

void DemoTrees::LoadSequence(platform::Form& window) {
    window.Show();
    window.Refresh();

    m_tvwDemo->SetVisible(false);
    m_tvwColours->SetVisible(false);
    m_tvwNumbers->SetVisible(false);
    m_tvwHistory->SetVisible(false);

    InitialiseImages();

    m_tvwDemo->SetDemoOption(true);
    PopulateTree(*m_tvwDemo, 1);
    m_tvwDemo->SetVisible(true);

    m_tvwColours->SetColourSetting3(0);
    m_tvwColours->SetColourSetting2(0x0000C080);
    m_tvwColours->SetColourSetting1(0x00006030);
    PopulateTree(*m_tvwColours, 1);
    m_tvwColours->SetVisible(true);

    m_tvwNumbers->SetItemNumbering(true);
    PopulateTree(*m_tvwNumbers, 1);
    m_tvwNumbers->SetVisible(true);

    // The history style comes from the tree's stored design.
    for (std::int32_t i = 1; i <= 6; ++i)
        PopulateTree(*m_tvwHistory, i);
    m_tvwHistory->SetVisible(true);
}

void DemoTrees::InitialiseImages() {
    m_cSysIml = std::make_unique<cONDOSysImageList>();
    m_cSysIml->SetIconSizeX(16);
    m_cSysIml->SetIconSizeY(16);
    m_cSysIml->Create(); // its result is not needed: the trees take whatever handle it holds

    for (ondo::TreeView* tree :
         {m_tvwDemo.data(), m_tvwColours.data(), m_tvwNumbers.data(), m_tvwHistory.data()})
        tree->SetImageList(m_cSysIml->hIml());

    // The desktop's items whose paths hold a class identifier or a backslash. On this platform the
    // desktop's file-system items have "/" paths, so only the virtual folders pass.
    const platform::shellns::Shell shell;
    const std::shared_ptr<platform::shellns::Folder> desktop = shell.NameSpace(platform::shellns::ssfDESKTOP);
    if (!desktop)
        return; // no namespace: no sample paths, and population falls back to index 0
    std::int32_t counter = 0;
    for (const platform::shellns::FolderItem& item : desktop->Items()) {
        const QString path = item.Path();
        if (path.contains(QStringLiteral("::{"), Qt::CaseSensitive) ||
            path.contains(QLatin1Char('\\'), Qt::CaseSensitive)) {
            m_colPaths.Add(path, IntText(counter));
            counter += 1;
        }
    }
}

std::int32_t DemoTrees::ChooseImage(ondo::TreeView& tvw) {
    const std::int32_t colourSetting3 = tvw.ColourSetting3();
    const float a = platform::Rnd();
    const std::int32_t k = m_ondoImageList1->ImageCount();
    const float b = platform::Rnd();
    const std::int32_t n = m_colPaths.Count();
    std::int32_t s = 0;
    if (n > 0) {
        const QString path = m_colPaths.Item(IntText(platform::FloorToInt32(static_cast<double>(b) * n)));
        s = m_cSysIml ? m_cSysIml->ItemIndex(platform::Variant(path), false) : 0;
    }
    const std::int32_t c = platform::FloorToInt32(static_cast<double>(k) * static_cast<double>(a));
    return colourSetting3 == 0 ? c : s;
}

void DemoTrees::PopulateTree(ondo::TreeView& tvw, std::int32_t lIndex) {
    const platform::FontRef italic = platform::MakeFont(QStringLiteral("Times New Roman"), 10, true);
    const QString index = IntText(lIndex);
    const bool isDemo = &tvw == m_tvwDemo.data();

    const std::int32_t topImage = ChooseImage(tvw);
    ondo::Node top = tvw.GetNodes().Add(ondo::Node(), ondo::tvwFirst, index + QStringLiteral("TOP"),
                                        QStringLiteral("Test Top"), topImage, -1);
    if (isDemo) {
        top.SetOptionA(true);
        top.SetBackColor(kTopBack);
        top.SetForeColor(kWindowText);
        top.SetStateBackColor1(top.BackColor());
        top.SetStateForeColor1(kWindowText);
        top.SetStateBackColor4(top.BackColor());
        top.SetStateForeColor3(kTopStateFore3);
        top.SetStateBackColor3(top.BackColor());
        top.SetStateForeColor4(kWindowText);
        top.SetStateBackColor2(top.BackColor());
        top.SetStateForeColor2(kWindowText);
    } else if (tvw.ColourSetting3() == 0) {
        top.SetOptionA(true);
        top.SetOptionB(true);
    } else if (tvw.HistoryStyle()) {
        top.SetSelected(true);
    }

    ondo::Nodes subItems = top.Children();
    const std::int32_t subImage = ChooseImage(tvw);
    for (std::int32_t i = 1; i <= 10; ++i) {
        const QString subKey = index + QStringLiteral("SUB") + IntText(i);
        ondo::Node sub = subItems.Add(ondo::Node(), ondo::tvwChild, subKey,
                                      QStringLiteral("Sub-item ") + IntText(i), subImage, -1);
        if (isDemo) {
            if (i % 2 == 0) {
                sub.SetBackColor(kEvenBack);
                sub.SetForeColor(kWindowText);
            } else {
                sub.SetBackColor(kOddBack);
                sub.SetForeColor(k3DHighlight);
            }
            sub.SetStateBackColor1(sub.BackColor());
            sub.SetStateBackColor4(sub.BackColor());
            sub.SetStateBackColor3(sub.BackColor());
            sub.SetStateBackColor2(sub.BackColor());
            sub.SetFont(italic);
        }

        const float r = platform::Rnd();
        const std::int32_t childCount = platform::RoundToInt32(5.0 * static_cast<double>(r) + 2.0);
        if (tvw.ItemNumbering())
            sub.SetItemNumber(childCount);

        const std::int32_t childImage = ChooseImage(tvw);
        ondo::Nodes children = sub.Children();
        for (std::int32_t j = 1; j <= childCount; ++j)
            children.Add(ondo::Node(), ondo::tvwChild, subKey + QStringLiteral(" SUB") + IntText(j),
                         QStringLiteral("Sub-item ") + IntText(i) + QStringLiteral(", child ") + IntText(j),
                         childImage, -1);
        if (!tvw.HistoryStyle())
            sub.SetExpanded(true);
    }
    if (!tvw.HistoryStyle())
        top.SetExpanded(true);
}

void DemoTrees::cmdRepopulate_Click() {
    PopulateTree(*m_tvwDemo, 1);
    PopulateTree(*m_tvwColours, 1);
    PopulateTree(*m_tvwNumbers, 1);
    for (std::int32_t i = 1; i <= 6; ++i)
        PopulateTree(*m_tvwHistory, i);
}

void DemoTrees::cmdClear_Click() {
    m_tvwDemo->GetNodes().Clear();
    m_tvwColours->GetNodes().Clear();
    m_tvwNumbers->GetNodes().Clear();
    m_tvwHistory->GetNodes().Clear();
}

void DemoTrees::chkHistory_Click() {
    m_tvwHistory->SetHistoryStyle(m_chkHistory->Value() == 1);
}
