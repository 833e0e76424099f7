#include "app/WindowEventFilter.h"

#include "app/AppController.h"

#include <QEvent>
#include <QWidget>

WindowEventFilter::WindowEventFilter(AppController *owner)
    : m_owner(owner)
{
}

bool WindowEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate && type != QEvent::Close)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow())
        return false;
    if (type == QEvent::WindowActivate)
        m_owner->windowDidBecomeKey(widget);
    else if (type == QEvent::WindowDeactivate)
        m_owner->windowDidResignKey(widget);
    else
        m_owner->windowWillClose(widget);
    return false;
}
