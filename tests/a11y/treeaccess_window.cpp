// A test window for the assistive-technology client (tree_atspi.py): two labelled trees, a row of
// push buttons and a check box, built as the program's windows are. A status label shows the
// last event the trees raised, so the client can see through its own eyes that an action taken
// through the accessibility interfaces was a user's action.
//
//   "Checked tree": check boxes and item numbers; Fruit (Apple 1, Banana 2, Cherry 3, checked),
//                   Vegetables (Leek, Onion; partly checked), Nuts.
//   "Log":          a group "tvwDemo" with two entries; "&Append" adds the next entry, selects it
//                   and scrolls it into view, as the events window logs an event.
//   "&Quit" closes the window and ends the program with exit code 0.
//   "&Filter" filters the checked tree by the text "an": Fruit and Banana show.
//
// With --extended the checked tree selects many nodes (ExtendedSelection), and the status label
// shows its selection after every change: "Selection: " and the selected nodes' captions, in
// display order, separated by ", ".

#include "platform/controls/controls.h"
#include "treecontrol/treeview.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <vector>

using ondo::Node;
using ondo::TreeView;

namespace {

void Status(platform::Label* status, const QString& event, const Node& node = Node()) {
    status->SetCaption(node.IsNothing() ? event : QStringLiteral("%1: %2").arg(event, node.Text()));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    QWidget window; // owns every control below
    window.setWindowTitle(QStringLiteral("Tree accessibility test window"));
    window.resize(520, 320);
    std::vector<platform::Control*> tabOrder;

    auto* lblChecks = new platform::Label(&window);
    lblChecks->SetCaption(QStringLiteral(" Checked tree"));
    lblChecks->setGeometry(8, 8, 240, 17);
    auto* tvwChecks = new TreeView(&window);
    tvwChecks->SetName(QStringLiteral("tvwChecks"));
    tvwChecks->SetCheckboxes(true);
    tvwChecks->SetItemNumbering(true);
    tvwChecks->setGeometry(8, 28, 240, 200);
    const Node fruit = tvwChecks->GetNodes().Add(Node(), 0, QStringLiteral("F"), QStringLiteral("Fruit"));
    const QString fruits[] = {QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry")};
    for (int i = 0; i < 3; ++i)
        fruit.Children().Add(Node(), 4, QStringLiteral("F%1").arg(i), fruits[i]).SetItemNumber(i + 1);
    fruit.Children().Item(3).SetChecked(true);
    const Node vegetables =
        tvwChecks->GetNodes().Add(Node(), 0, QStringLiteral("V"), QStringLiteral("Vegetables"));
    vegetables.Children().Add(Node(), 4, QStringLiteral("V1"), QStringLiteral("Leek"));
    vegetables.Children().Add(Node(), 4, QStringLiteral("V2"), QStringLiteral("Onion"));
    tvwChecks->GetNodes().Add(Node(), 0, QStringLiteral("N"), QStringLiteral("Nuts"));
    vegetables.Core().setCheckState(Qt::PartiallyChecked);

    auto* lblLog = new platform::Label(&window);
    lblLog->SetCaption(QStringLiteral(" Log"));
    lblLog->setGeometry(264, 8, 240, 17);
    auto* tvwLog = new TreeView(&window);
    tvwLog->SetName(QStringLiteral("tvwLog"));
    tvwLog->setGeometry(264, 28, 240, 200);
    const bool extended = app.arguments().contains(QStringLiteral("--extended"));
    const QString group = QStringLiteral("tvwDemo");
    int entries = 0;
    auto append = [tvwLog, group, &entries] {
        Node g = tvwLog->GetNodes().Exists(group) ? tvwLog->GetNodes().Item(group)
                                                  : tvwLog->GetNodes().Add(Node(), 4, group, group);
        ++entries;
        const Node entry = g.Children().Add(Node(), 4, QStringLiteral("C%1").arg(entries),
                                            QStringLiteral("MouseMove (%1)").arg(entries));
        entry.SetSelected(true);
        entry.EnsureVisible();
    };
    append();
    append();

    auto* cmdAppend = new platform::CommandButton(&window);
    cmdAppend->SetCaption(QStringLiteral("&Append"));
    cmdAppend->setGeometry(8, 240, 90, 26);
    auto* cmdQuit = new platform::CommandButton(&window);
    cmdQuit->SetCaption(QStringLiteral("&Quit"));
    cmdQuit->setGeometry(104, 240, 90, 26);
    auto* cmdFilter = new platform::CommandButton(&window);
    cmdFilter->SetCaption(QStringLiteral("&Filter"));
    cmdFilter->setGeometry(200, 240, 60, 26);
    auto* chkNumbers = new platform::CheckBox(&window);
    chkNumbers->SetCaption(QStringLiteral("&Item Numbering"));
    chkNumbers->SetValue(1);
    chkNumbers->setGeometry(264, 244, 200, 20);
    auto* lblStatus = new platform::Label(&window);
    lblStatus->SetCaption(QStringLiteral("Ready"));
    lblStatus->setGeometry(8, 280, 496, 17);

    QObject::connect(tvwChecks, &TreeView::Expand, lblStatus,
                     [lblStatus](Node n) { Status(lblStatus, "Expand", n); });
    QObject::connect(tvwChecks, &TreeView::Collapse, lblStatus,
                     [lblStatus](Node n) { Status(lblStatus, "Collapse", n); });
    QObject::connect(tvwChecks, &TreeView::NodeCheck, lblStatus,
                     [lblStatus](Node n) { Status(lblStatus, "NodeCheck", n); });
    QObject::connect(tvwChecks, &TreeView::SelectedNodeChanged, lblStatus, [lblStatus, tvwChecks] {
        Status(lblStatus, "SelectedNodeChanged", tvwChecks->SelectedItem());
    });
    if (extended) {
        tvwChecks->setSelectionMode(OndoTreeView::TreeView::ExtendedSelection);
        QObject::connect(
            tvwChecks, &OndoTreeView::TreeView::selectionChanged, lblStatus, [lblStatus, tvwChecks] {
                QStringList names;
                for (const OndoTreeView::Node& n : tvwChecks->selectedNodes())
                    names << n.text();
                lblStatus->SetCaption(QStringLiteral("Selection: ") + names.join(QStringLiteral(", ")));
            });
    }
    QObject::connect(cmdAppend, &platform::CommandButton::Click, tvwLog, append);
    QObject::connect(cmdQuit, &platform::CommandButton::Click, &window, &QWidget::close);
    QObject::connect(cmdFilter, &platform::CommandButton::Click, tvwChecks,
                     [tvwChecks] { tvwChecks->setFilterText(QStringLiteral("an")); });
    QObject::connect(chkNumbers, &platform::CheckBox::Click, tvwChecks,
                     [tvwChecks, chkNumbers] { tvwChecks->SetItemNumbering(chkNumbers->Value() == 1); });

    int tab = 0;
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             lblChecks, tvwChecks, lblLog, tvwLog, cmdAppend, cmdQuit, cmdFilter, chkNumbers, lblStatus}) {
        c->SetTabIndex(tab++);
        tabOrder.push_back(c);
    }
    platform::ApplyTabOrder(tabOrder);

    window.show();
    // Without a window manager (a virtual X server) nobody else hands the window the focus.
    window.activateWindow();
    return app.exec();
}
