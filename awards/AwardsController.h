/*
 * Declares the controller that owns the award sources and answers the AwardsControl interface
 * through them. Code that needs one source directly takes it from the reference accessors, and
 * code that works by page number uses table(). The sources live exactly as long as the controller,
 * so references and pointers obtained here must not outlast it.
 */
#pragma once

#include "awards/NullAwardsControl.h"

#include <array>
#include <functional>
#include <memory>

// Forward declarations are enough for the unique_ptr members and the reference accessors, and
// spare users of this header the source headers. This works only while the constructor and
// destructor are defined in the .cpp file.
class AwardsCQZONEDataSource;
class AwardsDXCCDataSource;
class AwardsHost;
class AwardsIotaDataSource;
class AwardsStateDataSource;
class AwardsVUCCDataSource;
class AwardSource;
class AwardTableController;

// The award tables the delegate talks to: the DXCC, WAS, CQ-zone, IOTA and
// VUCC tables each answer their parts.
class AwardsController : public NullAwardsControl
{
public:
    // The host is handed by reference to each source and must outlive the controller, since loads
    // and passes call back into it.
    explicit AwardsController(AwardsHost &host);
    ~AwardsController() override;

    // These accessors are const but give a modifiable source: the constness of the controller does
    // not reach through a unique_ptr.
    AwardsDXCCDataSource &dxcc() const { return *m_dxcc; }
    AwardsStateDataSource &state() const { return *m_state; }
    AwardsCQZONEDataSource &cqZone() const { return *m_cqZone; }
    AwardsIotaDataSource &iota() const { return *m_iota; }
    AwardsVUCCDataSource &vucc() const { return *m_vucc; }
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
    QList<VuccAward> vucc_award_array() const override;
    QHash<QString, quint32> vucc_award_dictionary() const override;
    bool vuccOnly() const override;
    std::optional<VuccGridAward> vuccSquare(const QString &square) const override;
    quint32 fastIotaStatus(const QString &reference) const override;
    std::optional<IotaAward> getIota(const QString &reference) const override;
    std::optional<IotaAward> geolocate_iota(double longitude, double latitude) const override;
    void fillInIotaStats() override;
    bool dataSourceIdle(int awardsPage) const override;
    void fillInDXCCStats() override;
    void fillInStateStats() override;
    void fillInCQZONEStats() override;
    void fillInVUCCStats() override;
    void findAction(int awardsPage) override;

private:
    // Members are built in this order and destroyed in reverse; the constructor's initialiser list
    // keeps the same order.
    std::unique_ptr<AwardsDXCCDataSource> m_dxcc;
    std::unique_ptr<AwardsStateDataSource> m_state;
    std::unique_ptr<AwardsCQZONEDataSource> m_cqZone;
    std::unique_ptr<AwardsIotaDataSource> m_iota;
    std::unique_ptr<AwardsVUCCDataSource> m_vucc;
    // One slot per awards page, empty until set. The bounds checks use the array's size, so a
    // sixth page needs a larger array here and a new case in table().
    std::array<std::function<void()>, 5> m_find;
};
