#pragma once

#include "awards/AwardsHost.h"

#include <memory>

class AppController;
class AwardTablePanel;
class AwardsController;
class MainTabs;

// The delegate's side of the award tables: makes the awards controller,
// hands it to the controller set and the recalculation, places the DXCC,
// WAS, CQ-zone, IOTA and VUCC tables on the awards page's tabs, and answers
// what the tables ask.
class AppAwards : public AwardsHost
{
public:
    explicit AppAwards(AppController &app);
    ~AppAwards() override;

    AwardsController &controller() const { return *m_controller; }
    void addToMainTabs(MainTabs &tabs);
    // Takes the DXCC source out of the recalculation; before the
    // recalculation and the controller go.
    void detach();

    bool dataBaseBusy() const override;
    bool dataBaseOpen() const override;
    bool shuttingDown() const override;
    std::optional<QSOList> getFullLogSnapShot() const override;
    bool checkAwardGains() const override;
    bool useFuzzyModes() const override;
    QString dataPath() const override;
    QString shippedDataFilesPath() const override;
    QString getDXCCPrefixList(int dxcc) const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    NamedLock *vuccLock() const override;
    void shippedListInUse(const QString &fileName, const QString &reason) override;
    void listProblem(const QString &text) override;
    void showNotificationWithTitle(const QString &title, const QString &text) override;
    QColor confirmedColor() const override;
    QColor unConfirmedColor() const override;
    QColor defaultTableTextColor() const override;
    QImage flagImage(const QString &country, const QString &callSign) override;
    void deselectAllQSOs() override;
    void selectConfirmedCallsInLog(const QSet<QString> &calls) override;
    void setMainTab(int index) override;
    void loadDXCCPopupFromArray(const QStringList &names) override;
    void setAwardSummary(int award, const QString &text) override;
    void redrawMap() override;

private:
    class TableSource;
    void addPanel(MainTabs &tabs, int awardsPage, AwardTablePanel *panel);

    AppController &m_app;
    std::unique_ptr<AwardsController> m_controller;
    std::unique_ptr<TableSource> m_dxccSource;
    std::unique_ptr<TableSource> m_stateSource;
    std::unique_ptr<TableSource> m_cqZoneSource;
    std::unique_ptr<TableSource> m_iotaSource;
    std::unique_ptr<TableSource> m_vuccSource;
};
