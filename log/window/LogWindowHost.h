#pragma once

#include "log/store/QSOSortDescriptor.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The log window as the log's own code drives it: its table, status line,
// search field, busy indicator, the date-range window and the open panel.
// LogWindow implements it for the Logbook tab; tests pass a fake. Called on
// the main thread only.
class LogWindowHost
{
public:
    struct Font
    {
        QString name;
        double size = 0;
    };

    virtual ~LogWindowHost() = default;

    // The log table's sort keys. Setting them makes the table sort the shown
    // list and keep its selection.
    virtual QList<QSOSortDescriptor> logTableSortDescriptors() const = 0;
    virtual void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors) = 0;
    virtual void reloadLogTable() = 0;
    virtual void setLogStatusText(const QString &text) = 0;
    virtual void setUniqueCallsText(const QString &text) = 0;
    virtual void showLogBusyIndicator(bool on) = 0;
    virtual void cancelAnySearch() = 0;
    virtual void noteRecentDocument(const QString &path) = 0;
    virtual void beep() = 0;

    // Set-up at start.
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

    // Selection and search field.
    // Row of the first shown contact with exactly this call that is neither
    // confirmed nor marked sent; -1 when none.
    virtual qsizetype selectUnconfirmedCallInTable(const QString &call) = 0;
    virtual void addRowToLogTableSelection(qsizetype row) = 0;
    // 1 call search, 5 entity-number search.
    virtual void setSearchCallCategory(int category) = 0;
    virtual void setExactCallSearch(bool exact) = 0;
    virtual void setCallSearchText(const QString &text) = 0;
    virtual void setCallSearchPlaceholder(const QString &text) = 0;
    virtual void findCallInLog() = 0;
};
