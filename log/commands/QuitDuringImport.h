#pragma once

#include "core/UserAlert.h"
#include "platform/DispatchQueue.h"

#include <functional>
#include <memory>

// A quit asked from the menu or the main window while a file import runs.
// The operator chooses: stop the import and quit (the quit stops it, and the
// log stays as it was before the import, as at any quit during its
// additions), quit as soon as the import ends, or go on with the import.
// A quit by signal asks nobody and is not seen here.
//
// An import runs while the log's import queue has jobs: every file import
// (ADIF, ADX, tab-separated, SOTA) is one job on that serial queue, so a job
// queued behind them runs when they have ended.
//
// Main thread only.
class QuitDuringImport
{
public:
    // The buttons of the question, in the order of the alert's buttons.
    enum Answer { StopImportAndQuit = 0, QuitWhenImportEnds = 1, KeepImporting = 2 };

    // Shows the alert and answers the index of the button pressed.
    using AskUser = std::function<int(const UserAlert &alert)>;
    // Asks the program to quit, past this question.
    using Quit = std::function<void()>;

    QuitDuringImport(DispatchQueuePtr importQueue, AskUser askUser, Quit quit);
    ~QuitDuringImport();
    QuitDuringImport(const QuitDuringImport &) = delete;
    QuitDuringImport &operator=(const QuitDuringImport &) = delete;

    static UserAlert alert();
    // Tests answer the question themselves.
    void setAskUser(AskUser askUser) { m_askUser = std::move(askUser); }
    bool importRunning() const;
    // Whether a quit waits for the running import to end.
    bool quitPending() const { return m_quitPending; }

    // The answer to a quit request: true when the quit may go on now (no
    // import runs, or the operator chose to stop it); false when the
    // operator keeps importing or the quit waits for the import's end.
    bool quitMayProceed();

private:
    void quitWhenImportEnds();

    DispatchQueuePtr m_importQueue;
    AskUser m_askUser;
    Quit m_quit;
    bool m_quitPending = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
