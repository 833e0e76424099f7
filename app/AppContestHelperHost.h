/*
 * Adapts the application controller and the entry panel's lookup controller to the interface the
 * contest helper uses; both are held by reference, not owned, and must outlive this object.
 */
#pragma once

#include "log/entry/LogCompletionHost.h"

class AppController;
class LookupController;

// The delegate's answers to the contest helper.
class AppContestHelperHost : public LogCompletionHost
{
public:
    AppContestHelperHost(AppController &app, LookupController &panel);

    QString currentBand() const override;
    QDateTime lastQSO() const override;
    QDateTime lastBandChange() const override;
    double qsosPerMinute() const override;
    std::optional<QString> skccNumber(const QString &call) override;
    void showContactOnPanel(const QSORecord &qso) override;
    std::optional<QSOList> fullLogSnapshot() override;

private:
    AppController &m_app;
    LookupController &m_panel;
};
