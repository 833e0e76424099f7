#pragma once

#include "log/window/LogWindowHost.h"

// The LogWindowHost of a log with no window: nothing is shown, selected or
// searched, no font exists, no file is chosen, and the sort keys are none.
// The log window's stand-ins derive from it and answer only what they show.
class NullLogWindowHost : public LogWindowHost
{
public:
    QList<QSOSortDescriptor> logTableSortDescriptors() const override { return {}; }
    void setLogTableSortDescriptors(const QList<QSOSortDescriptor> &) override {}
    void reloadLogTable() override {}
    void setLogStatusText(const QString &) override {}
    void setUniqueCallsText(const QString &) override {}
    void showLogBusyIndicator(bool) override {}
    void cancelAnySearch() override {}
    void noteRecentDocument(const QString &) override {}
    void beep() override {}

    void setFuzzyModeSwitch(bool) override {}
    bool setLogTableFont(const QString &, double) override { return false; }
    Font setDefaultLogTableFont() override { return {}; }
    void applyLogTableColumnPreferences() override {}
    void createDateRangeWindow() override {}
    void closeDateRangeWindow() override {}

    QString chooseLogFileToOpen() override { return {}; }

    qsizetype selectUnconfirmedCallInTable(const QString &) override { return -1; }
    void addRowToLogTableSelection(qsizetype) override {}
    void setSearchCallCategory(int) override {}
    void setExactCallSearch(bool) override {}
    void setCallSearchText(const QString &) override {}
    void setCallSearchPlaceholder(const QString &) override {}
    void findCallInLog() override {}
};
