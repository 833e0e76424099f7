/*
 * Turns application events into callbacks for single windows and keeps track of the Alt key. Each
 * event passes noteAltKey first; activation, deactivation and close events of top-level widgets
 * then go to the matching window method, which looks up the actions registered for that window.
 * The filter only watches: it returns false throughout, so events still reach their targets.
 */
#include "app/WindowEventFilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

// The function is called unchecked at each close, so it must not be empty.
WindowEventFilter::WindowEventFilter(std::function<bool()> shuttingDown)
    : m_shuttingDown(std::move(shuttingDown))
{
}

void WindowEventFilter::observeWindow(QWidget *window, WindowActions actions)
{
    if (!window)
        return;
    // Registering a window again replaces its earlier actions.
    m_windowActions.insert(window, std::move(actions));
    // The pointer serves only as a key here and is not dereferenced. Removing it keeps a later
    // window at the same address from inheriting these actions.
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

// Runs before the window handles the event itself, so the window may still refuse to close
// afterwards.
void WindowEventFilter::windowWillClose(QWidget *window)
{
    if (m_shuttingDown())
        return;
    const auto found = m_windowActions.constFind(window);
    if (found != m_windowActions.constEnd() && found->willClose)
        found->willClose();
    // Loops over a copy, so an action may register another observer meanwhile.
    const QList<CloseObserver> observers = m_closeObservers;
    for (const CloseObserver &observer : observers) {
        if (observer.context)
            observer.action(window);
    }
}

void WindowEventFilter::noteAltKey(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The Alt key's own press and release carry the state before them.
        const bool down = key->key() == Qt::Key_Alt ? event->type() == QEvent::KeyPress
                                                      : key->modifiers().testFlag(Qt::AltModifier);
        m_altKeyDown.store(down, std::memory_order_relaxed);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        m_altKeyDown.store(static_cast<QInputEvent *>(event)->modifiers().testFlag(Qt::AltModifier),
                           std::memory_order_relaxed);
        break;
    // A release of Alt may now go to another program, so the key would otherwise seem held.
    case QEvent::ApplicationDeactivate:
        m_altKeyDown.store(false, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

bool WindowEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    noteAltKey(event);
    if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate && type != QEvent::Close)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Child widgets receive activation events too; without this test they would be looked up and
    // reported as windows.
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
