#pragma once

#include "records/QSOList.h"

#include <QString>

// What the delegate asks of the log window (LogWindow, for the Logbook tab).
// Whoever creates the controller hands it to the delegate; while it is absent the
// delegate skips its steps, and NullLogWindowControl answers in its place.
class LogWindowControl
{
public:
    virtual ~LogWindowControl() = default;

    // The log-upgrade warning shown once before the first log is opened.
    virtual void upgradeWarning() = 0;
    // Own window (true) or the menu items of the attached view (false).
    virtual void handleDetachedLog(bool detached) = 0;
    virtual void startReportDataSource() = 0;
    // The log view shows (the log tab is selected at start).
    virtual bool logPanelActive() const = 0;
    virtual void logSelectedPanel() = 0;
    virtual bool detachedLogActive() const = 0;

    // The selection of the log table.
    virtual QSOList selectedQSOs() const = 0;
    virtual void deSelectQSOinTable(const QSORecord &qso) = 0;
    virtual void deselectAllQSOs() = 0;
    // Appends the stamp to qsl_sent (kind 4) or qsl_received (kind 5) of the
    // selected contacts.
    virtual void tagQSLSentReceived(int kind, const QString &stamp) = 0;
};
