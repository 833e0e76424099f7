#pragma once

#include "log/window/LogWindowHost.h"

#include <QObject>
#include <QSet>
#include <QString>

class LogSettings;
class QSODataSource;

// Drives the log window from what the log store reports (its status line,
// busy indicator, table reloads, unique-calls count, the recent documents),
// and does for the window what touches the store: the log opened at start,
// the log the user picks, the table's sort order, the searches and
// selections of the log menu. The path of each log the store begins to open
// is remembered here for the next start, once per open.
//
// Main thread only. Both the store and the window must outlive it.
class LogWindowDriver : public QObject
{
    Q_OBJECT

public:
    LogWindowDriver(QSODataSource &log, LogWindowHost &window, LogSettings &settings);

    // Once at start: reads the log settings, opens the remembered log (or
    // the default one in logFolder) and sets the window up.
    void startQSODataSource(bool openSynchronously, const QString &logFolder);
    // File menu: the user picks a log to open instead of the open one.
    void openDBFile();

    // The table's sort keys, which the store's lists follow.
    void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors);
    void sortLogByTime();

    void selectConfirmedCallsInLog(const QSet<QString> &calls);
    void markConfirmedCallSelected(const QString &call);
    void showPreviousContacts(const QString &call);
    void dxccProfile(int dxcc);

private:
    void listenToTheLog();
    void setUpTableFont();

    QSODataSource &m_log;
    LogWindowHost &m_window;
    LogSettings &m_settings;
};
