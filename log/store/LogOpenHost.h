#pragma once

#include <QString>

// What opening, closing and guarding the log need of the application and the
// log window beyond LogStoreHost. The application implements it; tests pass a
// fake. shuttingDown and logPath are asked from any thread and must not
// touch widgets; the rest is called on the main thread only.
class LogOpenHost
{
public:
    struct Font
    {
        QString name;
        double size = 0;
    };

    virtual ~LogOpenHost() = default;

    // The folder of the default log.
    virtual QString logPath() const = 0;
    virtual bool shuttingDown() const = 0;

    // A warning alert that waits for its button.
    virtual void showModalAlert(const QString &message, const QString &text, const QString &button) = 0;
    virtual void beep() = 0;
    virtual void showLogBusyIndicator(bool on) = 0;
    virtual void cancelAnySearch() = 0;
    virtual void noteRecentDocument(const QString &path) = 0;

    // Log window set-up at start.
    virtual void setFuzzyModeSwitch(bool on) = 0;
    // False when no font of that name exists; the table keeps its font then.
    virtual bool setLogTableFont(const QString &name, double size) = 0;
    // Gives the table the 14-point Helvetica stand-in and answers it.
    virtual Font setDefaultLogTableFont() = 0;
    virtual void applyLogTableColumnPreferences() = 0;
    virtual void createDateRangeWindow() = 0;
    virtual void closeDateRangeWindow() = 0;

    // Lets the user pick one log file ("sql"); empty when cancelled.
    virtual QString chooseLogFileToOpen() = 0;
};
