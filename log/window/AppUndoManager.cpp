/*
 * Keeps undo actions, given as callables, as steps on a QUndoStack. While a Step runs its action,
 * m_running points to it, and a registerUndo() call made by that action on the stack's thread
 * becomes the Step's opposite instead of a new step. That is how an undo supplies its own redo,
 * and the reverse.
 */
#include "log/window/AppUndoManager.h"

#include <QThread>
#include <QUndoCommand>
#include <QUndoStack>

#include <utility>

class AppUndoManager::Step : public QUndoCommand
{
public:
    Step(AppUndoManager &manager, const QString &actionName, Action undoAction)
        : QUndoCommand(actionName)
        , m_manager(manager)
        , m_undoAction(std::move(undoAction))
    {
    }

    // The stack runs redo() when the command is pushed; the work it stands
    // for (the deletion) has been done already then.
    void redo() override
    {
        if (!m_pushed) {
            m_pushed = true;
            return;
        }
        run(m_redoAction, m_undoAction);
    }

    void undo() override { run(m_undoAction, m_redoAction); }

    void takeOpposite(const QString &actionName, Action action)
    {
        // A second registration in the same run replaces the first, name included.
        setText(actionName);
        *m_opposite = std::move(action);
    }

private:
    void run(Action &action, Action &opposite)
    {
        // Moved out first, so each run uses its action up: undo() fills m_redoAction anew, and
        // redo() fills m_undoAction.
        const Action running = std::exchange(action, Action());
        opposite = Action();
        m_opposite = &opposite;
        Step *outer = std::exchange(m_manager.m_running, this);
        if (running)
            running();
        m_manager.m_running = outer;
        m_opposite = nullptr;
        // The action registered nothing, so there is no way back; QUndoStack deletes a command
        // that is obsolete after its undo or redo.
        if (!opposite)
            setObsolete(true);
    }

    AppUndoManager &m_manager;
    Action m_undoAction;
    Action m_redoAction;
    Action *m_opposite = nullptr;
    bool m_pushed = false;
};

AppUndoManager::AppUndoManager(QUndoStack &stack)
    : m_stack(stack)
{
}

AppUndoManager::~AppUndoManager() = default;

void AppUndoManager::registerUndo(const QString &actionName, Action action)
{
    // A call from another thread is queued to the stack's own and pushed there as a separate step,
    // without looking at m_running.
    if (QThread::currentThread() != m_stack.thread()) {
        QMetaObject::invokeMethod(
            &m_stack,
            [this, alive = std::weak_ptr<int>(m_alive), actionName, action = std::move(action)]() mutable {
                if (alive.lock())
                    pushStep(actionName, std::move(action));
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_running) {
        m_running->takeOpposite(actionName, std::move(action));
        return;
    }
    pushStep(actionName, std::move(action));
}

void AppUndoManager::pushStep(const QString &actionName, Action action)
{
    m_stack.push(new Step(*this, actionName, std::move(action)));
}

bool AppUndoManager::canUndo() const
{
    return m_stack.canUndo();
}

bool AppUndoManager::canRedo() const
{
    return m_stack.canRedo();
}

int AppUndoManager::undoCount() const
{
    // The index counts the steps now applied: with five steps and two undone it is 3, which leaves
    // 5 - 3 = 2 to redo.
    return m_stack.index();
}

int AppUndoManager::redoCount() const
{
    return m_stack.count() - m_stack.index();
}

QStringList AppUndoManager::undoActionNames() const
{
    QStringList names;
    // Newest first, the order in which undo() would take them.
    for (int index = m_stack.index() - 1; index >= 0; --index)
        names.append(m_stack.command(index)->text());
    return names;
}

QStringList AppUndoManager::redoActionNames() const
{
    QStringList names;
    for (int index = m_stack.index(); index < m_stack.count(); ++index)
        names.append(m_stack.command(index)->text());
    return names;
}

bool AppUndoManager::undo()
{
    // Refused from inside a running action, whose step the stack is still working on.
    if (m_running || !m_stack.canUndo())
        return false;
    m_stack.undo();
    return true;
}

bool AppUndoManager::redo()
{
    if (m_running || !m_stack.canRedo())
        return false;
    m_stack.redo();
    return true;
}

void AppUndoManager::removeAllActions()
{
    m_stack.clear();
}
