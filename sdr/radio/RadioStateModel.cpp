/*
 * Sets the radio state's starting values and derives the prefixed client handle and the receive
 * antenna list. The constructor picks that list once from the discovered model, so a radioModel
 * stored later does not change it.
 */
#include "sdr/radio/RadioStateModel.h"

RadioStateModel::RadioStateModel(const QString &discoveredModel)
    : m_txAntennaPorts{QStringLiteral("ANT1"), QStringLiteral("ANT2"), QStringLiteral("XVTR")},
      m_rxAntennaPorts(rxAntennaPortsForModel(discoveredModel))
{
    // Starting values, stored without announcements: nobody observes yet.
    m_tunePowerLevel.store(std::make_shared<const Integer>(initialTunePowerLevel));
    m_syncActiveSlice.store(std::make_shared<const Flag>(true));
}

QString RadioStateModel::clientHandle() const
{
    // Read once, so the test and the use see the same value even if another thread stores in
    // between.
    const std::optional<QString> handle = apiHandle();
    return handle ? QStringLiteral("0x") + *handle : QString();
}

QStringList RadioStateModel::rxAntennaPortsForModel(const QString &model)
{
    if (model == QLatin1String("FLEX-6700"))
        return {QStringLiteral("ANT1"), QStringLiteral("ANT2"), QStringLiteral("RX_A"), QStringLiteral("RX_B"),
                QStringLiteral("XVTR")};
    if (model == QLatin1String("FLEX-6300"))
        return {QStringLiteral("ANT1"), QStringLiteral("ANT2"), QStringLiteral("XVTR")};
    // Every other model name, an empty one included, ends here.
    return {QStringLiteral("ANT1"), QStringLiteral("ANT2"), QStringLiteral("RX_A"), QStringLiteral("XVTR")};
}
