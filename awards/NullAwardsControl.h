/*
 * Answers award queries with no table or log behind it. Loads and statistics requests return at
 * once, lookups give zero, empty or nullopt, and the idle questions give true, so a caller that
 * waits for idleness is not held up. Only the state queries and the date check look at their
 * arguments. The class holds no fields, so its calls may come in any order.
 */
#pragma once

#include "awards/AwardsControl.h"
#include "reference/UsStateNames.h"

// The AwardsControl of an absent controller: does nothing and gives the answers the
// delegate relies on when the controller is not there.
class NullAwardsControl : public AwardsControl
{
public:
    void loadDXCCAwards() override {}
    void loadIotaAwards() override {}
    void loadCQZONEAwards() override {}
    void loadStateAwards() override {}
    bool idle() const override { return true; }
    quint32 getFastDxccStatus(int) const override { return 0; }
    // The entity number is ignored: a null or impossible date gives false, a real one true.
    bool dxccValidForDate(int, const QDateTime &date) const override { return date.isValid(); }
    QString getDXCCName(int) const override { return QStringLiteral("Unknown DXCC"); }
    // Until the state award list arrives the state names come from the
    // fixed list of the fifty states and DC.
    bool validUSStateName(const QString &text) const override { return UsStateNames::validUSStateName(text); }
    bool validUSStateAbbreviation(const QString &text) const override
    {
        return UsStateNames::validUSStateAbbreviation(text);
    }
    bool validUSStateAbbreviation(const QString &text, int dxcc) const override
    {
        // This test must come first, since the choice below gives 291 for whatever text it does
        // not know.
        if (!UsStateNames::validUSStateAbbreviation(text))
            return false;
        const QString upper = text.toUpper();
        // HI belongs to 110, AK to 6 and the rest to 291, so "HI" with 110 is true and "HI" with
        // 291 false.
        return dxcc == (upper == QLatin1String("HI") ? 110 : upper == QLatin1String("AK") ? 6 : 291);
    }
    QString stateNameToAbbreviation(const QString &name) const override
    {
        return UsStateNames::stateNameToAbbreviation(name);
    }
    std::optional<CqZoneAward> findCQZone(int) const override { return std::nullopt; }
    QList<VuccAward> vucc_award_array() const override { return {}; }
    QHash<QString, quint32> vucc_award_dictionary() const override { return {}; }
    bool vuccOnly() const override { return false; }
    quint32 fastIotaStatus(const QString &) const override { return 0; }
    std::optional<IotaAward> getIota(const QString &) const override { return std::nullopt; }
    std::optional<IotaAward> geolocate_iota(double, double) const override { return std::nullopt; }
    void fillInIotaStats() override {}
    bool dataSourceIdle(int) const override { return true; }
    void findAction(int) override {}
    void fillInDXCCStats() override {}
    void fillInStateStats() override {}
    void fillInCQZONEStats() override {}
    void fillInVUCCStats() override {}
};
