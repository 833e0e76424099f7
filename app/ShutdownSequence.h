#pragma once

#include "app/AppController.h"

#include <QDeadlineTimer>
#include <QObject>
#include <functional>
#include <vector>

// One step of the ordered shut-down. A step that closes sockets, timers or
// notifiers runs on the main thread, which owns them; the others run on the
// shut-down queue.
struct ShutdownStep
{
    enum class Thread { shutDown, main };

    QString name;
    std::function<void()> action;
    Thread thread = Thread::shutDown;
};

// The end of the run: the answer to a quit request, the ordered stop of every
// controller (one job on the shut-down queue), its bounded waits, the fallback
// that ends a hanging stop without cutting the log file's close short, and the
// last saves.
class ShutdownSequence : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSequence(AppController &app);

    AppController::TerminateReply applicationShouldTerminate();
    void replyToApplicationShouldTerminate(bool terminate);
    void shutDownThread();
    // The fixed order of the stop; a controller joins it with one row.
    std::vector<ShutdownStep> shutDownSteps();
    void applicationWillTerminate();
    void cleanUpAndGo();
    bool quitRequested();
    void applicationAboutToQuit();

private:
    void runShutDownSteps();
    void runStep(const ShutdownStep &step);
    void runStepOnItsThread(const ShutdownStep &step);
    void stopListeners();
    void waitForReceivedContacts();
    void waitForSavedSpots();
    void closeLogForShutDown();
    void scheduleTerminateFallback();

    static constexpr qint64 slowStepMs = 500;

    AppController &m_app;
    // The end of the time the main thread's steps have: a step queued to it
    // is waited for until then, never longer (so is the listener's queue).
    QDeadlineTimer m_stepsDeadline;
};
