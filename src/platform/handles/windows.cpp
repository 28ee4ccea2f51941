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

// The innermost request for a context menu being raised; null while none is.
const ContextMenuRequest* g_menuRequest = nullptr;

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

ContextMenuRequest::ContextMenuRequest(Handle hWnd)
    : m_outer(g_menuRequest), m_hWnd(hWnd), m_keyboard(false) {
    g_menuRequest = this;
}

ContextMenuRequest::ContextMenuRequest(Handle hWnd, POINTAPI point)
    : m_outer(g_menuRequest), m_hWnd(hWnd), m_keyboard(true), m_point(point) {
    g_menuRequest = this;
}

ContextMenuRequest::~ContextMenuRequest() {
    g_menuRequest = m_outer;
}

bool ContextMenuPoint(Handle hWnd, POINTAPI& point) {
    if (!WidgetOfHandle(hWnd))
        return false;
    for (const ContextMenuRequest* r = g_menuRequest; r; r = r->m_outer) {
        if (r->m_hWnd != hWnd)
            continue;
        if (r->m_keyboard) {
            point = r->m_point;
            return true;
        }
        break; // the innermost request for this window came from the mouse
    }
    POINTAPI pointer;
    GetCursorPos(pointer);
    if (!ScreenToClient(hWnd, pointer))
        return false;
    point = pointer;
    return true;
}

} // namespace platform
