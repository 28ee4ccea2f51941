#pragma once
// The events window: the program's one log. Every reported event becomes an entry under a group
// node named after the control that raised it. Reached through the class's default instance.

#include "platform/controls/control.h"
#include "platform/forms/forms.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>

namespace ondo {
class TreeView;
class Node;
} // namespace ondo

class frmEvents : public platform::Form {
public:
    frmEvents();
    ~frmEvents() override;

    // Adds one entry, "sEventName" or "sEventName (sParams)", under the group of ctl's Name, then
    // selects it and scrolls it into view. Loads the window (without showing it) when it is not
    // loaded, so logging goes on after the user closed it.
    void LogEvent(const platform::Control& ctl, QString sEventName, QString sParams);

    // Puts the window's loads below the window whose client area is `above` (pixels), left edges
    // aligned, with the design's room between them; moved up just enough to fit on the screen when
    // it cannot go below. Without it the window takes its design's place, kept on the screen.
    void SetPlaceBelow(const QRect& above) { m_above = above; }

    // The log tree; null while the window is not loaded. Does not load it.
    ondo::TreeView* tvwEvents() const { return m_tvwEvents.data(); }

protected:
    QRect PlaceOnLoad(const QRect& designed) override;
    void BuildControls(QWidget* client) override;
    void ForgetControls() override;
    void OnResize() override;

private:
    friend class EventLogKeyCounter; // the tests read and set the key counter

    ondo::Node ControlNode(const platform::Control& ctl);
    QString NextKey();

    QPointer<ondo::TreeView> m_tvwEvents;
    std::optional<QRect> m_above;
    // Entry keys handed out so far. Wider than the 32 bits of its original type so that keys keep
    // counting past 2,147,483,647 and never repeat.
    std::int64_t m_lKeyCount = 0;
};
