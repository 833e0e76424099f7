#include "app/WindowEventFilter.h"

#include <QEvent>
#include <QWidget>

WindowEventFilter::WindowEventFilter(std::function<bool()> shuttingDown)
    : m_shuttingDown(std::move(shuttingDown))
{
}

void WindowEventFilter::observeWindow(QWidget *window, WindowActions actions)
{
    if (!window)
        return;
    m_windowActions.insert(window, std::move(actions));
    connect(window, &QObject::destroyed, this, [this, window] { m_windowActions.remove(window); });
}

void WindowEventFilter::observeEveryWindowClose(QObject *context, std::function<void(QWidget *)> action)
{
    m_closeObservers.append(CloseObserver{context, std::move(action)});
}

void WindowEventFilter::windowDidBecomeKey(QWidget *window)
{
    const auto found = m_windowActions.constFind(window);
    if (found != m_windowActions.constEnd() && found->becameKey)
        found->becameKey();
}

void WindowEventFilter::windowDidResignKey(QWidget *window)
{
    const auto found = m_windowActions.constFind(window);
    if (found != m_windowActions.constEnd() && found->resignedKey)
        found->resignedKey();
}

void WindowEventFilter::windowWillClose(QWidget *window)
{
    if (m_shuttingDown())
        return;
    const auto found = m_windowActions.constFind(window);
    if (found != m_windowActions.constEnd() && found->willClose)
        found->willClose();
    const QList<CloseObserver> observers = m_closeObservers;
    for (const CloseObserver &observer : observers) {
        if (observer.context)
            observer.action(window);
    }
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
        windowDidBecomeKey(widget);
    else if (type == QEvent::WindowDeactivate)
        windowDidResignKey(widget);
    else
        windowWillClose(widget);
    return false;
}
