#pragma once

#include "app/AppController.h"

#include <QObject>
#include <functional>
#include <vector>

// One step of the ordered shut-down.
struct ShutdownStep
{
    QString name;
    std::function<void()> action;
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
    void waitForSavedSpots();
    void closeLogForShutDown();
    void scheduleTerminateFallback();

    AppController &m_app;
};
