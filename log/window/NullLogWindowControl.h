#pragma once

#include "log/window/LogWindowControl.h"

// The LogWindowControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullLogWindowControl : public LogWindowControl
{
public:
    void upgradeWarning() override {}
    void handleDetachedLog(bool) override {}
    void startReportDataSource() override {}
    bool logPanelActive() const override { return false; }
    void logSelectedPanel() override {}
    bool detachedLogActive() const override { return false; }
    QSOList selectedQSOs() const override { return {}; }
    void deSelectQSOinTable(const QSORecord &) override {}
    void deselectAllQSOs() override {}
    void tagQSLSentReceived(int, const QString &) override {}
};
