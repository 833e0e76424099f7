/*
 * Answers entity, park and summit questions from a controller it does not own: each lookup locks
 * the weak pointer, holds the controller until it returns, and gives nothing or an empty string
 * when the controller or the record is gone.
 */
#include "reference/DxccReferenceNames.h"

#include "reference/QBDXCCController.h"
#include "reference/Summit.h"

DxccReferenceNames::DxccReferenceNames(std::weak_ptr<QBDXCCController> dxcc)
    : m_dxcc(std::move(dxcc))
{
}

std::optional<StationEntity> DxccReferenceNames::stationEntityForCall(const QString &call) const
{
    const auto dxcc = m_dxcc.lock();
    // An empty call counts as no record and is not searched for.
    const DxccPtr record = dxcc && !call.isEmpty() ? dxcc->getDXCCFromCombinedCall(call) : DxccPtr();
    if (!record)
        return std::nullopt;
    return StationEntity{record->dxccCode, record->dxccEntity};
}

QString DxccReferenceNames::parkName(const QString &reference) const
{
    const auto dxcc = m_dxcc.lock();
    return dxcc ? dxcc->getParkName(reference) : QString();
}

QString DxccReferenceNames::summitName(const QString &reference) const
{
    const auto dxcc = m_dxcc.lock();
    const SummitPtr summit = dxcc ? dxcc->getSummit(reference) : SummitPtr();
    return summit ? summit->summitName : QString();
}
