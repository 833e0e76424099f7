/*
 * Keeps two lists of steps under one mutex, newest last. Undo and redo share runTop, which takes
 * the last step, marks which kind is running and on which thread, and calls the action unlocked.
 * registerUndo reads that mark to choose the list for the new step.
 */
#include "log/store/LogUndoStack.h"

#include <algorithm>

void LogUndoStack::registerUndo(const QString &actionName, Action action)
{
    std::lock_guard lock(m_mutex);
    // Only the action being undone or redone itself registers the opposite;
    // another thread registering meanwhile makes a new step.
    const bool fromRunningAction = m_running != Running::Nothing && m_runningThread == std::this_thread::get_id();
    if (fromRunningAction && m_running == Running::Undo) {
        m_redo.append({actionName, std::move(action)});
        return;
    }
    m_undo.append({actionName, std::move(action)});
    // A redo in progress also adds its opposite to the undo side, but the remaining redo steps
    // must survive it: with two to redo, the first leaves one.
    if (!fromRunningAction)
        m_redo.clear();
}

bool LogUndoStack::canUndo() const
{
    std::lock_guard lock(m_mutex);
    return !m_undo.isEmpty();
}

bool LogUndoStack::canRedo() const
{
    std::lock_guard lock(m_mutex);
    return !m_redo.isEmpty();
}

int LogUndoStack::undoCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_undo.size());
}

int LogUndoStack::redoCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_redo.size());
}

namespace {

template<typename Steps>
QStringList namesNewestFirst(const Steps &steps)
{
    QStringList names;
    for (auto step = steps.crbegin(); step != steps.crend(); ++step)
        names.append(step->name);
    return names;
}

} // namespace

QStringList LogUndoStack::undoActionNames() const
{
    std::lock_guard lock(m_mutex);
    return namesNewestFirst(m_undo);
}

QStringList LogUndoStack::redoActionNames() const
{
    std::lock_guard lock(m_mutex);
    return namesNewestFirst(m_redo);
}

bool LogUndoStack::undo()
{
    return runTop(m_undo, Running::Undo);
}

bool LogUndoStack::redo()
{
    return runTop(m_redo, Running::Redo);
}

void LogUndoStack::removeAllActions()
{
    std::lock_guard lock(m_mutex);
    // The running mark stays, so an action under way can still add its opposite afterwards.
    m_undo.clear();
    m_redo.clear();
}

bool LogUndoStack::runTop(QList<Step> &from, Running running)
{
    Step step;
    {
        std::lock_guard lock(m_mutex);
        // Refuses a second run while an action is still going, whether asked from its own thread
        // or another, since one mark serves both directions.
        if (from.isEmpty() || m_running != Running::Nothing)
            return false;
        step = from.takeLast();
        m_running = running;
        m_runningThread = std::this_thread::get_id();
    }
    // Without the lock: the action registers its opposite.
    if (step.action)
        step.action();
    std::lock_guard lock(m_mutex);
    m_running = Running::Nothing;
    m_runningThread = {};
    return true;
}
