#pragma once
// What the tree-view tests share: a window holding one tree, helpers that add nodes by key, a
// row's boxes as the tree's own layout gives them (so no test restates an offset), and an event
// recorder that writes each event the tree raises as one line with its arguments.

#include "ondotreeview/treeview_p.h"
#include "platform/forms/screen.h"
#include "treecontrol/treeview.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace treetest {

using ondo::Node;
using ondo::Nodes;
using ondo::TreeView;
using OndoTreeView::RowBoxes;

// A node's key, or "none".
inline QString Name(const Node& n) {
    return n.IsNothing() ? QStringLiteral("none") : n.Key();
}

// A viewport point as the mouse events carry it: "X,Y" in twips.
inline QString Twips(QPoint p) {
    return QStringLiteral("%1,%2")
        .arg(double(float(p.x() * platform::TwipsPerPixelX())))
        .arg(double(float(p.y() * platform::TwipsPerPixelY())));
}

// Appends a node with `key` to `parent`'s children (to the root without one); its caption is
// `text`, or the key when none is given.
inline Node Add(TreeView& tree, const QString& key, const Node& parent = Node(), const QString& text = {}) {
    const Nodes nodes = parent.IsNothing() ? tree.GetNodes() : parent.Children();
    return nodes.Add(Node(), ondo::tvwChild, key, text.isEmpty() ? key : text);
}

// The boxes of a shown node's row, in viewport pixels; all empty when it is not shown.
inline RowBoxes Boxes(const TreeView& tree, const Node& node) {
    return OndoTreeView::LayoutOf(&tree).BoxesOf(node.Data());
}

// Writes the events of a tree as lines, in the order raised, each with its arguments.
class EventRecorder : public QObject {
public:
    enum Events : unsigned {
        Mouse = 1u << 0,      // MouseDown, MouseUp, and MouseMove while recordMoves
        Clicks = 1u << 1,     // Click, DblClick, NodeClick, NodeDblClick, NodeRightClick
        Focus = 1u << 2,      // GotFocus, LostFocus
        Keys = 1u << 3,       // KeyDown, KeyPress
        Selection = 1u << 4,  // SelectedNodeChanged, with the selection then
        Expansion = 1u << 5,  // BeforeExpand, Expand, BeforeCollapse, Collapse
        Checks = 1u << 6,     // NodeCheck
        LabelEdits = 1u << 7, // BeforeLabelEdit, AfterLabelEdit
        DragStart = 1u << 8,  // OLEStartDrag
        Drops = 1u << 9,      // DragDropRequest
        Gestures = Mouse | Clicks | Focus | Keys | Selection,
    };
    // `detailed`: NodeCheck also gives the check mark and OLEStartDrag the dragged text.
    EventRecorder(TreeView& tree, unsigned events, bool detailed = false);

    QStringList log;
    bool recordMoves = false; // MouseMove is recorded too
    bool cancelNext = false;  // BeforeExpand and BeforeCollapse cancel
    bool swallowKeys = false; // KeyDown sets KeyCode to 0
};

// A window holding one tree at `geometry`; Show() shows it with the focus in the tree.
struct TreeWindow {
    QWidget window;
    TreeView* tree;                     // owned by the window
    std::unique_ptr<EventRecorder> rec; // before the window goes, so nothing is recorded then

    TreeWindow(QSize size, QRect geometry) {
        window.resize(size);
        tree = new TreeView(&window);
        tree->setGeometry(geometry);
    }
    ~TreeWindow() { rec.reset(); }

    void Show() {
        window.show();
        tree->setFocus();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
        QCoreApplication::processEvents();
    }
    // Starts recording, after the window showed: its first focus is not an event of the test.
    EventRecorder& Record(unsigned events, bool detailed = false) {
        rec = std::make_unique<EventRecorder>(*tree, events, detailed);
        return *rec;
    }

    // Adds a node captioned `prefix` + key.
    Node Add(const char* key, const Node& parent, const QString& prefix) {
        return treetest::Add(*tree, QString::fromLatin1(key), parent, prefix + QLatin1String(key));
    }
    Node N(const char* key) const { return tree->GetNodes().Item(QString::fromLatin1(key)); }
    QWidget* vp() const { return tree->viewport(); }
    RowBoxes Boxes(const char* key) const { return treetest::Boxes(*tree, N(key)); }
    QPoint Label(const char* key) const { return Boxes(key).label.center(); }
    QPoint Button(const char* key) const { return Boxes(key).button.center(); }
    QRect Row(const char* key) const { return Boxes(key).row; }
    QImage Shot() const { return vp()->grab().toImage(); }
};

inline EventRecorder::EventRecorder(TreeView& tv, unsigned events, bool detailed) {
    auto mouse = [this](const char* name) {
        return [this, name](std::int16_t& b, std::int16_t& s, float& x, float& y) {
            log << QStringLiteral("%1(%2,%3,%4,%5)")
                       .arg(QLatin1String(name))
                       .arg(b)
                       .arg(s)
                       .arg(double(x))
                       .arg(double(y));
        };
    };
    auto node = [this](const char* name) {
        return [this, name](const Node& n) {
            log << QStringLiteral("%1(%2)").arg(QLatin1String(name), Name(n));
        };
    };
    auto cancellable = [this](const char* name) {
        return [this, name](const Node& n, bool& cancel) {
            log << QStringLiteral("%1(%2)").arg(QLatin1String(name), Name(n));
            cancel = cancelNext;
        };
    };
    auto plain = [this](const char* name) {
        return [this, name] {
            log << QLatin1String(name);
        };
    };
    if (events & Mouse) {
        connect(&tv, &TreeView::MouseDown, this, mouse("MouseDown"));
        connect(&tv, &TreeView::MouseUp, this, mouse("MouseUp"));
        connect(&tv, &TreeView::MouseMove, this,
                [this, move = mouse("MouseMove")](std::int16_t& b, std::int16_t& s, float& x, float& y) {
                    if (recordMoves)
                        move(b, s, x, y);
                });
    }
    if (events & Clicks) {
        connect(&tv, &TreeView::NodeClick, this, node("NodeClick"));
        connect(&tv, &TreeView::NodeDblClick, this, node("NodeDblClick"));
        connect(&tv, &TreeView::NodeRightClick, this, node("NodeRightClick"));
        connect(&tv, &TreeView::Click, this, plain("Click"));
        connect(&tv, &TreeView::DblClick, this, plain("DblClick"));
    }
    if (events & Checks) {
        if (detailed)
            connect(&tv, &TreeView::NodeCheck, this, [this](const Node& n) {
                log << QStringLiteral("NodeCheck(%1,%2)").arg(Name(n), n.Checked() ? "True" : "False");
            });
        else
            connect(&tv, &TreeView::NodeCheck, this, node("NodeCheck"));
    }
    if (events & Expansion) {
        connect(&tv, &TreeView::BeforeExpand, this, cancellable("BeforeExpand"));
        connect(&tv, &TreeView::Expand, this, node("Expand"));
        connect(&tv, &TreeView::BeforeCollapse, this, cancellable("BeforeCollapse"));
        connect(&tv, &TreeView::Collapse, this, node("Collapse"));
    }
    if (events & Focus) {
        connect(&tv, &TreeView::GotFocus, this, plain("GotFocus"));
        connect(&tv, &TreeView::LostFocus, this, plain("LostFocus"));
    }
    if (events & Selection)
        connect(&tv, &TreeView::SelectedNodeChanged, this, [this, &tv] {
            log << QStringLiteral("SelectedNodeChanged(%1)").arg(Name(tv.SelectedItem()));
        });
    if (events & Keys) {
        connect(&tv, &TreeView::KeyDown, this, [this](std::int16_t& code, std::int16_t& shift) {
            log << QStringLiteral("KeyDown(%1,%2)").arg(code).arg(shift);
            if (swallowKeys)
                code = 0;
        });
        connect(&tv, &TreeView::KeyPress, this,
                [this](std::int16_t& ascii) { log << QStringLiteral("KeyPress(%1)").arg(ascii); });
    }
    if (events & LabelEdits) {
        connect(&tv, &TreeView::BeforeLabelEdit, this, [this](const Node& n, bool& cancel) {
            log << QStringLiteral("BeforeLabelEdit(%1,%2)").arg(Name(n), cancel ? "True" : "False");
        });
        connect(&tv, &TreeView::AfterLabelEdit, this, [this](const Node& n, QString& s, bool& cancel) {
            log << QStringLiteral("AfterLabelEdit(%1,%2,%3)").arg(Name(n), s, cancel ? "True" : "False");
        });
    }
    if (events & DragStart)
        connect(&tv, &TreeView::OLEStartDrag, this, [this, detailed](QMimeData* data, std::int32_t& effects) {
            if (detailed)
                log << QStringLiteral("OLEStartDrag(%1,%2)")
                           .arg(data ? data->text() : "no data")
                           .arg(effects);
            else
                log << QStringLiteral("OLEStartDrag(%1)").arg(effects);
        });
    if (events & Drops)
        connect(&tv, &TreeView::DragDropRequest, this,
                [this](QMimeData* data, const Node& n, bool above, std::int32_t hit) {
                    log << QStringLiteral("DragDropRequest(%1,%2,%3,%4)")
                               .arg(data ? data->text() : "no data", Name(n), above ? "True" : "False")
                               .arg(hit);
                });
}

} // namespace treetest
