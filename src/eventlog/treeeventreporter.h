#pragma once
// The main window's tree event reporter: one handler per reported event of the formatting tree,
// and the check event of the colours tree, each turning the event's arguments into a parameter
// text and logging it in the events window. The handlers change nothing in the trees; only the
// drag start answers the control, allowing the move effect alone.

#include "treecontrol/node.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

class QMimeData;

namespace ondo {
class TreeView;
}

class TreeEventReporter : public QObject {
    Q_OBJECT
public:
    // Connects every handler but NodeRightClick, which the window connects itself, before the
    // context menu's, so that the click is logged before the menu opens.
    TreeEventReporter(ondo::TreeView& tvwDemo, ondo::TreeView& tvwColours, QObject* parent = nullptr);

    void tvwDemo_NodeRightClick(ondo::Node node);

private:
    void tvwDemo_AfterLabelEdit(ondo::Node node, QString& NewString, bool& Cancel);
    void tvwDemo_BeforeCollapse(ondo::Node node, bool& Cancel);
    void tvwDemo_BeforeExpand(ondo::Node node, bool& Cancel);
    void tvwDemo_BeforeLabelEdit(ondo::Node node, bool& Cancel);
    void tvwDemo_Click();
    void tvwDemo_Collapse(ondo::Node node);
    void tvwDemo_DblClick();
    void tvwDemo_DragDropRequest(QMimeData* data, ondo::Node node, bool Above, std::int32_t HitTest);
    void tvwDemo_Expand(ondo::Node node);
    void tvwDemo_GotFocus();
    void tvwDemo_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift);
    void tvwDemo_KeyPress(std::int16_t& KeyAscii);
    void tvwDemo_LostFocus();
    void tvwDemo_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void tvwDemo_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void tvwDemo_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void tvwDemo_NodeCheck(ondo::Node node);
    void tvwDemo_NodeClick(ondo::Node node);
    void tvwDemo_NodeDblClick(ondo::Node node);
    void tvwDemo_OLEStartDrag(QMimeData* data, std::int32_t& AllowedEffects);
    void tvwDemo_SelectedNodeChanged();
    void tvwColours_NodeCheck(ondo::Node node);

    void LogDemo(const QString& sEventName, const QString& sParams);

    QPointer<ondo::TreeView> m_tvwDemo;
    QPointer<ondo::TreeView> m_tvwColours;
};
