#pragma once

#include "awards/qsl/LabelsHost.h"
#include "log/store/LogBusyToken.h"
#include "platform/Preferences.h"

#include <memory>
#include <mutex>

class AppController;
class LabelsDataSource;
class LabelsPanel;
class MainTabs;

// The Labels page in the running program: places the labels panel on the
// main window's Labels page and answers what the labels ask (the log
// window's selection, the log's busy mark, the stamping of the selection).
// The card designer (AppQsl) passes the page's reloads on to it.
class AppLabels : public LabelsHost
{
public:
    explicit AppLabels(AppController &app);
    ~AppLabels() override;

    LabelsDataSource &dataSource() const { return *m_dataSource; }
    void addToMainTabs(MainTabs &tabs);
    LabelsPanel *panel() const { return m_panel; }

    // LabelsHost
    QSOList selectedLogQSOs() const override;
    bool lockDatabase() override;
    void unlockDatabase() override;
    bool checkForCancelAlert(const QString &message) override;
    void tagQSLSentReceived(int field, const QString &stamp) override;
    QString qslPath() const override;
    void beep() override;
    void showCriticalAlert(const QString &message, const QString &informativeText) override;

    // Rebuilds the label sheet from the log window's selection.
    void reloadLabelsData();

private:
    AppController &m_app;
    Preferences m_preferences;
    std::unique_ptr<LabelsDataSource> m_dataSource;
    LabelsPanel *m_panel = nullptr;
    std::mutex m_tokenMutex;
    LogBusyToken m_token;
};
