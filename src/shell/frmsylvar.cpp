// The main window. Every load builds its controls from the stored design (their places and
// captions below, the trees' settings and the menu in sylvardesign.cpp); the parts get the
// controls they work on, never the window. A load keeps the design's place on the screen, moving
// the window as little as it needs at a large scale factor or on a small screen; the first main
// window is also shrunk to a screen smaller than the design. "&New..." places the new
// window 20 pixels right of and below the pressed one, offsets in single precision; the closing rule unloads
// the events window when only it and the closing window are loaded.

#include "shell/frmsylvar.h"

#include "contextmenu/nodecontextmenu.h"
#include "demo/demotrees.h"
#include "eventlog/frmevents.h"
#include "eventlog/treeeventreporter.h"
#include "platform/controls/controls.h"
#include "platform/forms/placement.h"
#include "platform/forms/screen.h"
#include "shell/mainlayout.h"
#include "shell/sylvardesign.h"
#include "treecontrol/imagelistcontrol.h"
#include "treecontrol/treeview.h"

namespace {

struct ControlPlace {
    int tab;
    double left, top, width, height;
};

template <class C> void Place(C& control, const QString& name, const ControlPlace& place) {
    control.SetName(name);
    control.SetTabIndex(place.tab);
    control.Move(place.left, place.top, place.width, place.height);
}

const QString kLabelCaptions[4] = {QStringLiteral(" Per-Item Formatting"),
                                   QStringLiteral(" Global Colours and Checkboxes"),
                                   QStringLiteral(" Item Numbering"), QStringLiteral(" History Style")};
const double kColumnLefts[4] = {60, 2820, 5580, 8340};

} // namespace

frmSylvar::frmSylvar() : Form("frmSylvar", sylvar::MainWindowDesign()) {}

frmSylvar::~frmSylvar() = default;

QRect frmSylvar::FirstPlace() {
    return platform::FittedWithin(platform::DesignedClientRect(sylvar::MainWindowDesign()),
                                  platform::AvailableScreenArea());
}

// The window being loaded is not in the loaded-forms collection yet, so any main window there is
// another one.
QRect frmSylvar::PlaceOnLoad(const QRect& designed) {
    for (const auto& form : platform::Forms::Loaded())
        if (dynamic_cast<const frmSylvar*>(form.get()))
            return platform::KeptWithin(designed, platform::AvailableScreenArea());
    return platform::FittedWithin(designed, platform::AvailableScreenArea());
}

platform::Label* frmSylvar::lblInfo(int index) const {
    if (index < 0 || index >= static_cast<int>(m_lblInfo.size()))
        return nullptr;
    return m_lblInfo[static_cast<std::size_t>(index)].data();
}

void frmSylvar::BuildControls(QWidget* client) {
    const platform::FontObject font = sylvar::DesignFont();
    const sylvar::DesignTree kinds[4] = {sylvar::DesignTree::Demo, sylvar::DesignTree::Colours,
                                         sylvar::DesignTree::Numbers, sylvar::DesignTree::History};
    const QString treeNames[4] = {QStringLiteral("tvwDemo"), QStringLiteral("tvwColours"),
                                  QStringLiteral("tvwNumbers"), QStringLiteral("tvwHistory")};
    QPointer<ondo::TreeView>* trees[4] = {&m_tvwDemo, &m_tvwColours, &m_tvwNumbers, &m_tvwHistory};
    std::vector<platform::Control*> tabOrder;

    for (int i = 0; i < 4; ++i) {
        auto* label = new platform::Label(client);
        Place(*label, QStringLiteral("lblInfo"), {2 * i, kColumnLefts[i], 60, 2655, 255});
        label->SetIndex(i);
        label->SetCaption(kLabelCaptions[i]);
        label->SetBackColor(platform::SystemColour(platform::COLOR_BTNSHADOW));
        label->SetFont(font);
        m_lblInfo[static_cast<std::size_t>(i)] = label;
        tabOrder.push_back(label);

        auto* tree = new ondo::TreeView(client);
        tree->ReadProperties(sylvar::TreeDesign(kinds[i]));
        Place(*tree, treeNames[i], {2 * i + 1, kColumnLefts[i], 360, 2655, 3255});
        *trees[i] = tree;
        tabOrder.push_back(tree);
    }

    auto button = [&](QPointer<platform::CommandButton>& slot, const QString& name, const QString& caption,
                      const ControlPlace& place) {
        auto* b = new platform::CommandButton(client);
        Place(*b, name, place);
        b->SetCaption(caption);
        b->SetFont(font);
        slot = b;
        tabOrder.push_back(b);
    };
    button(m_cmdNewInstance, QStringLiteral("cmdNewInstance"), QStringLiteral("&New..."),
           {8, 60, 3660, 1155, 315});
    button(m_cmdClear, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), {9, 1260, 3660, 1155, 315});
    button(m_cmdRepopulate, QStringLiteral("cmdRepopulate"), QStringLiteral("&Repopulate"),
           {10, 2520, 3660, 1155, 315});

    auto* check = new platform::CheckBox(client);
    Place(*check, QStringLiteral("chkHistory"), {11, 8400, 3720, 2595, 195});
    check->SetCaption(QStringLiteral("&History Mode"));
    check->SetFont(font);
    check->SetValue(1);
    m_chkHistory = check;
    tabOrder.push_back(check);
    platform::ApplyTabOrder(tabOrder);

    std::vector<platform::MenuItem> items;
    for (const QString& caption : sylvar::ContextMenuCaptions())
        items.push_back(platform::MenuItem{caption, true, true});
    m_mnuContextTOP.reset(
        new platform::Menu(QStringLiteral("mnuContextTOP"), QString(), false, std::move(items)));

    std::weak_ptr<Form> self = shared_from_this();
    QObject::connect(m_cmdNewInstance.data(), &platform::CommandButton::Click, m_cmdNewInstance.data(),
                     [self] {
                         if (auto window = self.lock())
                             static_cast<frmSylvar&>(*window).cmdNewInstance_Click();
                     });

    m_ondoImageList1.reset(new ondo::ImageListControl());
    m_ondoImageList1->SetName(QStringLiteral("ondoImageList1"));
    m_ondoImageList1->ReadProperties(sylvar::ImageListDesign());

    // The parts, in their order. The window connects the right click itself: logged first, then
    // the menu opens.
    DemoTrees::Controls demo;
    demo.tvwDemo = m_tvwDemo.data();
    demo.tvwColours = m_tvwColours.data();
    demo.tvwNumbers = m_tvwNumbers.data();
    demo.tvwHistory = m_tvwHistory.data();
    demo.ondoImageList1 = m_ondoImageList1.get();
    demo.cmdClear = m_cmdClear.data();
    demo.cmdRepopulate = m_cmdRepopulate.data();
    demo.chkHistory = m_chkHistory.data();
    m_demo.reset(new DemoTrees(demo));
    m_reporter.reset(new TreeEventReporter(*m_tvwDemo, *m_tvwColours));
    m_contextMenu.reset(new NodeContextMenu(*m_tvwDemo, *m_mnuContextTOP, *client));
    QObject::connect(m_tvwDemo.data(), &ondo::TreeView::NodeRightClick, m_contextMenu.get(),
                     [reporter = m_reporter.get(), menu = m_contextMenu.get()](ondo::Node node) {
                         reporter->tvwDemo_NodeRightClick(node);
                         menu->tvwDemo_NodeRightClick(node);
                     });
}

void frmSylvar::ForgetControls() {
    // The parts go first, in the reverse of their order, then what they worked on.
    m_contextMenu.reset();
    m_reporter.reset();
    m_demo.reset();
    m_ondoImageList1.reset();
    m_mnuContextTOP.reset();
}

void frmSylvar::OnLoad() {
    m_demo->LoadSequence(*this);
}

void frmSylvar::OnResize() {
    MainLayoutControls c;
    c.trees = {m_tvwDemo.data(), m_tvwColours.data(), m_tvwNumbers.data(), m_tvwHistory.data()};
    for (int i = 0; i < 4; ++i)
        c.labels[static_cast<std::size_t>(i)] = lblInfo(i);
    c.cmdNewInstance = m_cmdNewInstance.data();
    c.cmdClear = m_cmdClear.data();
    c.cmdRepopulate = m_cmdRepopulate.data();
    c.chkHistory = m_chkHistory.data();
    LayOutMainWindow(c, ScaleWidth(), ScaleHeight());
}

void frmSylvar::OnQueryUnload(int& cancel, platform::UnloadMode mode) {
    (void)cancel;
    (void)mode;
    // Two loaded windows while this one closes: the other is the events window, which goes too.
    // Unloading an events window that is not loaded does nothing.
    if (platform::Forms::Count() == 2)
        platform::Form::DefaultInstance<frmEvents>()->Unload();
}

void frmSylvar::cmdNewInstance_Click() {
    const float px = static_cast<float>(platform::TwipsPerPixelX());
    auto next = std::make_shared<frmSylvar>();
    // The first touch loads the new window: its whole set-up runs before the place is set.
    next->SetLeft(20.0f * px + static_cast<float>(Left()));
    const float py = static_cast<float>(platform::TwipsPerPixelY());
    next->SetTop(20.0f * py + static_cast<float>(Top()));
    next->Show();
}
