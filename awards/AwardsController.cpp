#include "awards/AwardsController.h"

#include "awards/AwardsDXCCDataSource.h"

AwardsController::AwardsController(AwardsHost &host)
    : m_dxcc(std::make_unique<AwardsDXCCDataSource>(host))
{
}

AwardsController::~AwardsController() = default;

AwardSource *AwardsController::dxccSource() const { return m_dxcc.get(); }

void AwardsController::setFindHandler(int awardsPage, std::function<void()> find)
{
    if (awardsPage == 0)
        m_findDxcc = std::move(find);
}

void AwardsController::loadDXCCAwards() { m_dxcc->loadDXCCAwards(); }
bool AwardsController::idle() const { return m_dxcc->idle(); }
quint32 AwardsController::getFastDxccStatus(int dxcc) const { return quint32(m_dxcc->getFastDxccStatus(dxcc)); }

bool AwardsController::dxccValidForDate(int dxcc, const QDateTime &date) const
{
    return m_dxcc->dxccValidForDate(dxcc, date);
}

QString AwardsController::getDXCCName(int dxcc) const { return m_dxcc->getDXCCName(dxcc); }

bool AwardsController::dataSourceIdle(int awardsPage) const
{
    return awardsPage == 0 ? m_dxcc->idle() : NullAwardsControl::dataSourceIdle(awardsPage);
}

void AwardsController::fillInDXCCStats() { m_dxcc->fillInDXCCStats(nullptr); }

void AwardsController::findAction(int awardsPage)
{
    if (awardsPage == 0 && m_findDxcc)
        m_findDxcc();
}
