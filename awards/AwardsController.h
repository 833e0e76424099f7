#pragma once

#include "awards/NullAwardsControl.h"

#include <functional>
#include <memory>

class AwardsDXCCDataSource;
class AwardsHost;
class AwardSource;

// The award tables the delegate talks to. The DXCC table answers its part;
// the WAS, CQ-zone, IOTA and VUCC tables are not built yet, so those
// questions keep the null object's answers.
class AwardsController : public NullAwardsControl
{
public:
    explicit AwardsController(AwardsHost &host);
    ~AwardsController() override;

    AwardsDXCCDataSource &dxcc() const { return *m_dxcc; }
    // The award source the recalculation runs for DXCC.
    AwardSource *dxccSource() const;
    // What Find does on an award page (the page's window sets it).
    void setFindHandler(int awardsPage, std::function<void()> find);

    void loadDXCCAwards() override;
    bool idle() const override;
    quint32 getFastDxccStatus(int dxcc) const override;
    bool dxccValidForDate(int dxcc, const QDateTime &date) const override;
    QString getDXCCName(int dxcc) const override;
    bool dataSourceIdle(int awardsPage) const override;
    void fillInDXCCStats() override;
    void findAction(int awardsPage) override;

private:
    std::unique_ptr<AwardsDXCCDataSource> m_dxcc;
    std::function<void()> m_findDxcc;
};
