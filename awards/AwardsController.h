#pragma once

#include "awards/NullAwardsControl.h"

#include <array>
#include <functional>
#include <memory>

class AwardsCQZONEDataSource;
class AwardsDXCCDataSource;
class AwardsHost;
class AwardsIotaDataSource;
class AwardsStateDataSource;
class AwardSource;
class AwardTableController;

// The award tables the delegate talks to. The DXCC, WAS, CQ-zone and IOTA
// tables answer their parts; the VUCC table is not built yet, so its
// questions keep the null object's answers.
class AwardsController : public NullAwardsControl
{
public:
    explicit AwardsController(AwardsHost &host);
    ~AwardsController() override;

    AwardsDXCCDataSource &dxcc() const { return *m_dxcc; }
    AwardsStateDataSource &state() const { return *m_state; }
    AwardsCQZONEDataSource &cqZone() const { return *m_cqZone; }
    AwardsIotaDataSource &iota() const { return *m_iota; }
    // The table of an awards page; null for one not built.
    AwardTableController *table(int awardsPage) const;
    // The award source the recalculation runs for DXCC.
    AwardSource *dxccSource() const;
    // What Find does on an award page (the page's window sets it).
    void setFindHandler(int awardsPage, std::function<void()> find);

    void loadDXCCAwards() override;
    void loadIotaAwards() override;
    void loadCQZONEAwards() override;
    void loadStateAwards() override;
    bool idle() const override;
    quint32 getFastDxccStatus(int dxcc) const override;
    bool dxccValidForDate(int dxcc, const QDateTime &date) const override;
    QString getDXCCName(int dxcc) const override;
    bool validUSStateName(const QString &text) const override;
    bool validUSStateAbbreviation(const QString &text) const override;
    bool validUSStateAbbreviation(const QString &text, int dxcc) const override;
    QString stateNameToAbbreviation(const QString &name) const override;
    std::optional<CqZoneAward> findCQZone(int zone) const override;
    quint32 fastIotaStatus(const QString &reference) const override;
    std::optional<IotaAward> getIota(const QString &reference) const override;
    std::optional<IotaAward> geolocate_iota(double longitude, double latitude) const override;
    void fillInIotaStats() override;
    bool dataSourceIdle(int awardsPage) const override;
    void fillInDXCCStats() override;
    void fillInStateStats() override;
    void fillInCQZONEStats() override;
    void findAction(int awardsPage) override;

private:
    std::unique_ptr<AwardsDXCCDataSource> m_dxcc;
    std::unique_ptr<AwardsStateDataSource> m_state;
    std::unique_ptr<AwardsCQZONEDataSource> m_cqZone;
    std::unique_ptr<AwardsIotaDataSource> m_iota;
    std::array<std::function<void()>, 4> m_find;
};
