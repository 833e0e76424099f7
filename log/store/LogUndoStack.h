#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <thread>

// The application's undo history: named steps, each one action. An action
// run by undo() registers its opposite, which lands on the redo side; one run
// by redo() lands back on the undo side. A new step registered outside an
// undo or redo forgets what could be redone, as a new edit does.
//
// Steps may be registered from any thread (the delete job registers from its
// queue); undo() and redo() run the action on the calling thread, the main
// thread in the program, with no lock held.
//
// This class keeps the steps itself; the program hands the jobs one that
// keeps them in the application's undo stack, the one the Edit menu shows.
class LogUndoStack
{
public:
    using Action = std::function<void()>;

    LogUndoStack() = default;
    virtual ~LogUndoStack() = default;
    LogUndoStack(const LogUndoStack &) = delete;
    LogUndoStack &operator=(const LogUndoStack &) = delete;

    virtual void registerUndo(const QString &actionName, Action action);

    virtual bool canUndo() const;
    virtual bool canRedo() const;
    virtual int undoCount() const;
    virtual int redoCount() const;
    // Names of the steps, the next one to undo (or redo) first.
    virtual QStringList undoActionNames() const;
    virtual QStringList redoActionNames() const;

    // False when there is nothing to undo (or redo).
    virtual bool undo();
    virtual bool redo();
    virtual void removeAllActions();

private:
    struct Step
    {
        QString name;
        Action action;
    };
    enum class Running { Nothing, Undo, Redo };

    bool runTop(QList<Step> &from, Running running);

    mutable std::mutex m_mutex;
    QList<Step> m_undo; // next to undo last
    QList<Step> m_redo;
    Running m_running = Running::Nothing;
    std::thread::id m_runningThread;
};
