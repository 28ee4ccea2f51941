#include "platform/handles/windows.h"

#include <QCursor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {
namespace {

struct WindowRegistry {
    Handle next = 0x10000;
    QHash<Handle, QPointer<QWidget>> byHandle;
    QHash<const QWidget*, Handle> byWidget;
};

WindowRegistry& Registry() {
    static WindowRegistry registry;
    return registry;
}

} // namespace

Handle WindowHandleOf(QWidget* widget) {
    if (!widget)
        return 0;
    auto& reg = Registry();
    if (auto it = reg.byWidget.constFind(widget); it != reg.byWidget.constEnd())
        return *it;
    const Handle h = reg.next++;
    reg.byHandle.insert(h, widget);
    reg.byWidget.insert(widget, h);
    // The widget pointer is only used as a key once destroyed, never dereferenced.
    QObject::connect(widget, &QObject::destroyed, [h, widget] {
        auto& r = Registry();
        r.byHandle.remove(h);
        r.byWidget.remove(widget);
    });
    return h;
}

QWidget* WidgetOfHandle(Handle hWnd) {
    auto& reg = Registry();
    auto it = reg.byHandle.constFind(hWnd);
    return it == reg.byHandle.constEnd() ? nullptr : it->data();
}

std::size_t LiveWindowHandles() {
    return static_cast<std::size_t>(Registry().byHandle.size());
}

bool GetCursorPos(POINTAPI& point) {
    const QPoint p = QCursor::pos();
    point.x = p.x();
    point.y = p.y();
    return true;
}

bool ScreenToClient(Handle hWnd, POINTAPI& point) {
    QWidget* w = WidgetOfHandle(hWnd);
    if (!w)
        return false;
    // A scroll area's client area is its viewport; other widgets are their own client area.
    QWidget* client = w;
    if (auto* vp =
            w->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"), Qt::FindDirectChildrenOnly))
        client = vp;
    const QPoint p = client->mapFromGlobal(QPoint(point.x, point.y));
    point.x = p.x();
    point.y = p.y();
    return true;
}

} // namespace platform
