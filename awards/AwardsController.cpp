/*
 * Passes the delegate's award questions and commands on to five table sources, which it creates
 * and owns and which share one host. Rows of the CQ-zone and IOTA lists are copied into the
 * interface's own structs, so a caller needs neither the list's row types nor a live table.
 * Whatever is addressed by an awards page goes through table() or m_find, both numbered 0 to 4. A
 * Find does nothing until setFindHandler() has supplied a handler for its page.
 */
#include "awards/AwardsController.h"

#include "awards/AwardsCQZONEDataSource.h"
#include "awards/AwardsDXCCDataSource.h"
#include "awards/AwardsIotaDataSource.h"
#include "awards/AwardsStateDataSource.h"
#include "awards/AwardsVUCCDataSource.h"

namespace {

// Turns a row of the IOTA list into the interface's struct, for both getIota() and
// geolocate_iota(). No row stays no answer, so a caller can tell an unknown group from one with
// zero counts.
std::optional<IotaAward> answerOf(const std::optional<iota_award> &row)
{
    if (!row)
        return std::nullopt;
    IotaAward answer;
    answer.iota_id = row->iota_id;
    answer.iota_name = row->iota_name;
    answer.iota_prefix = row->iota_prefix;
    answer.dxcc_num = row->dxcc_num;
    answer.worked = row->worked;
    answer.sent = row->sent;
    answer.received = row->received;
    answer.confirmed_by = row->confirmed_by;
    return answer;
}

} // namespace

AwardsController::AwardsController(AwardsHost &host)
    : m_dxcc(std::make_unique<AwardsDXCCDataSource>(host))
    , m_state(std::make_unique<AwardsStateDataSource>(host))
    , m_cqZone(std::make_unique<AwardsCQZONEDataSource>(host))
    , m_iota(std::make_unique<AwardsIotaDataSource>(host))
    , m_vucc(std::make_unique<AwardsVUCCDataSource>(host))
{
}

// Defaulted here and not in the header, because destroying the unique_ptr members needs the
// complete source types that only the includes above supply.
AwardsController::~AwardsController() = default;

AwardSource *AwardsController::dxccSource() const { return m_dxcc.get(); }

AwardTableController *AwardsController::table(int awardsPage) const
{
    switch (awardsPage) {
    case 0:
        return m_dxcc.get();
    case 1:
        return m_state.get();
    case 2:
        return m_cqZone.get();
    case 3:
        return m_iota.get();
    case 4:
        return m_vucc.get();
    // A page outside 0 to 4 has no table; callers must check for null, as dataSourceIdle() does.
    default:
        return nullptr;
    }
}

void AwardsController::setFindHandler(int awardsPage, std::function<void()> find)
{
    // A page outside the array is ignored. Passing an empty function removes the page's handler
    // again.
    if (awardsPage >= 0 && awardsPage < int(m_find.size()))
        m_find[awardsPage] = std::move(find);
}

void AwardsController::loadDXCCAwards() { m_dxcc->loadDXCCAwards(); }
void AwardsController::loadIotaAwards() { m_iota->loadIotaAwards(); }
void AwardsController::loadCQZONEAwards() { m_cqZone->loadCQZONEAwards(); }
void AwardsController::loadStateAwards() { m_state->loadStateAwards(); }

bool AwardsController::idle() const
{
    // One computing source is enough to answer false. The sources are asked one after another, so
    // the answer is not a snapshot of a single moment.
    return m_dxcc->idle() && m_state->idle() && m_cqZone->idle() && m_iota->idle() && m_vucc->idle();
}

quint32 AwardsController::getFastDxccStatus(int dxcc) const { return quint32(m_dxcc->getFastDxccStatus(dxcc)); }

bool AwardsController::dxccValidForDate(int dxcc, const QDateTime &date) const
{
    return m_dxcc->dxccValidForDate(dxcc, date);
}

QString AwardsController::getDXCCName(int dxcc) const { return m_dxcc->getDXCCName(dxcc); }

bool AwardsController::validUSStateName(const QString &text) const { return m_state->validUSStateName(text); }

bool AwardsController::validUSStateAbbreviation(const QString &text) const
{
    return m_state->validUSStateAbbreviation(text);
}

bool AwardsController::validUSStateAbbreviation(const QString &text, int dxcc) const
{
    return m_state->validUSStateAbbreviation(text, dxcc);
}

QString AwardsController::stateNameToAbbreviation(const QString &name) const
{
    return m_state->stateNameToAbbreviation(name);
}

std::optional<CqZoneAward> AwardsController::findCQZone(int zone) const
{
    const std::optional<cqzone_award> row = m_cqZone->findCQZone(zone);
    if (!row)
        return std::nullopt;
    CqZoneAward answer;
    answer.zone = row->zone_num;
    // Confirmed is tested first and outranks worked: 3 worked and 1 received give 2, 3 worked and
    // none received give 1, and no contacts give 0.
    answer.status = row->received >= 1 ? 2 : row->worked > 0 ? 1 : 0;
    answer.name = row->name;
    answer.prefixes = row->prefixes;
    answer.worked = row->worked;
    answer.sent = row->sent;
    answer.received = row->received;
    return answer;
}

QList<VuccAward> AwardsController::vucc_award_array() const { return m_vucc->vucc_award_array(); }

QHash<QString, quint32> AwardsController::vucc_award_dictionary() const
{
    return m_vucc->vucc_award_dictionary();
}

bool AwardsController::vuccOnly() const { return m_vucc->vuccOnly(); }

std::optional<VuccGridAward> AwardsController::vuccSquare(const QString &square) const
{
    return m_vucc->vuccSquare(square);
}

quint32 AwardsController::fastIotaStatus(const QString &reference) const
{
    return quint32(m_iota->fastIotaStatus(reference));
}

std::optional<IotaAward> AwardsController::getIota(const QString &reference) const
{
    return answerOf(m_iota->getIota(reference));
}

std::optional<IotaAward> AwardsController::geolocate_iota(double longitude, double latitude) const
{
    return answerOf(m_iota->geolocate_iota(longitude, latitude));
}

void AwardsController::fillInIotaStats() { m_iota->fillInIotaStatsWhenLoaded(); }

bool AwardsController::dataSourceIdle(int awardsPage) const
{
    const AwardTableController *award = table(awardsPage);
    // A page without a table gets the base class's answer, so the null from table() is not
    // dereferenced.
    return award ? award->idle() : NullAwardsControl::dataSourceIdle(awardsPage);
}

// The null sender stands for a recount that no QObject asked for; the three calls below do the
// same.
void AwardsController::fillInDXCCStats() { m_dxcc->fillInDXCCStats(nullptr); }
void AwardsController::fillInStateStats() { m_state->fillInStateStats(nullptr); }
void AwardsController::fillInCQZONEStats() { m_cqZone->fillInCQZONEStats(nullptr); }
void AwardsController::fillInVUCCStats() { m_vucc->fillInVUCCStats(nullptr); }

void AwardsController::findAction(int awardsPage)
{
    // The handler itself is tested too, because calling an empty std::function throws
    // std::bad_function_call.
    if (awardsPage >= 0 && awardsPage < int(m_find.size()) && m_find[awardsPage])
        m_find[awardsPage]();
}
