#pragma once

#include "app/WindowActions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

class QWidget;

// Watches the activation and close events of every top-level window of the
// program (installed once on the application) and runs what the controllers
// asked for their windows. A close while the program shuts down does nothing.
class WindowEventFilter : public QObject
{
public:
    explicit WindowEventFilter(std::function<bool()> shuttingDown);

    void observeWindow(QWidget *window, WindowActions actions);
    // Runs the action with every window that is about to close, whichever it
    // is, for as long as the context object lives.
    void observeEveryWindowClose(QObject *context, std::function<void(QWidget *window)> action);
    void windowDidBecomeKey(QWidget *window);
    void windowDidResignKey(QWidget *window);
    void windowWillClose(QWidget *window);
    // Whether the Alt (Option) key was held at the last keyboard or mouse
    // event the program received; read from any thread.
    bool altKeyDown() const { return m_altKeyDown.load(std::memory_order_relaxed); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteAltKey(QEvent *event);

private:
    std::function<bool()> m_shuttingDown;
    QHash<QWidget *, WindowActions> m_windowActions;
    struct CloseObserver
    {
        QPointer<QObject> context;
        std::function<void(QWidget *)> action;
    };
    QList<CloseObserver> m_closeObservers;
    std::atomic<bool> m_altKeyDown{false};
};
