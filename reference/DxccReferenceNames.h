#pragma once

#include "reference/StationReferenceNames.h"

#include <memory>

class QBDXCCController;

// The station's entity and the park and summit names as the reference data
// gives them; nothing while the reference data is gone.
class DxccReferenceNames : public StationReferenceNames
{
public:
    explicit DxccReferenceNames(std::weak_ptr<QBDXCCController> dxcc);

    std::optional<StationEntity> stationEntityForCall(const QString &call) const override;
    QString parkName(const QString &reference) const override;
    QString summitName(const QString &reference) const override;

private:
    std::weak_ptr<QBDXCCController> m_dxcc;
};
