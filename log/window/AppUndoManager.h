#pragma once

#include "log/store/LogUndoStack.h"

#include <memory>

class QUndoStack;

// The log jobs' undo history kept in the application's one QUndoStack, the
// stack the Edit menu's Undo and Redo items show and run.
//
// A registered step becomes one command. Its undo runs the registered action;
// the opposite that the action registers while it runs becomes the command's
// redo, and the redo's own registration its next undo, so the command stays
// one entry of the stack however often it is undone and redone. An action
// that registers no opposite (the restore failed) leaves nothing to redo: the
// command is dropped from the stack.
//
// Registrations from another thread (the delete job's queue) are handed to
// the stack's thread in order. Everything else runs on the stack's thread.
class AppUndoManager : public LogUndoStack
{
public:
    explicit AppUndoManager(QUndoStack &stack);
    ~AppUndoManager() override;

    void registerUndo(const QString &actionName, Action action) override;

    bool canUndo() const override;
    bool canRedo() const override;
    int undoCount() const override;
    int redoCount() const override;
    QStringList undoActionNames() const override;
    QStringList redoActionNames() const override;
    bool undo() override;
    bool redo() override;
    void removeAllActions() override;

    QUndoStack &stack() const { return m_stack; }

private:
    class Step;
    void pushStep(const QString &actionName, Action action);

    QUndoStack &m_stack;
    // The step whose action runs now; its action's registration is its opposite.
    Step *m_running = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
