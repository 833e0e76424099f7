#pragma once

#include "log/store/LogJobHost.h"
#include "log/store/LogUndoStack.h"

// The LogJobHost of an application that does nothing beyond the jobs: Escape
// is never pressed, undo steps land in a history of its own, sounds, recent
// documents and findings are dropped, no log is closed or opened. Hosts
// derive from it and answer only what they show.
class NullLogJobHost : public LogJobHost
{
public:
    bool checkForCancelAlert(const QString &) override { return false; }
    void forgetEarlierEscape() override {}
    LogUndoStack &undoManager() override { return m_undo; }
    void beep() override {}
    void playDingSound() override {}
    void noteRecentDocument(const QString &) override {}
    void setQsosWereDeleted() override {}
    void closeDB() override {}
    void openDB(const QString &) override {}
    void recordsDeleted() override {}
    void searchResultDropped() override {}
    void duplicatesFound(const QList<qsizetype> &) override {}
    void timeOrderNeeded() override {}

private:
    LogUndoStack m_undo;
};
