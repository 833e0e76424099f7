/*
 * Clears, counts and date-tests one row of the award table. The band counts are the set bits of
 * the row's band maps. setValidity turns the two dates into millisecond bounds, and both date
 * tests read those bounds, so writing start_date or end_date directly does not change their
 * answer.
 */
#include "awards/DxccAward.h"

#include <bit>

void dxcc_award::resetValues()
{
    // The entity's own data, such as its name, number, prefix and dates, stays as it was.
    worked = sent = received = 0;
    numBandsWorked = numBandsConfirmed = 0;
    dxcc_status = 0;
    bandWorkedMap = bandConfirmedMap = bandUnconfirmedMap = bandWorkedUnconfirmedMap = 0;
    calls.clear();
    bands_worked.clear();
    bands_confirmed.clear();
    bands_unconfirmed.clear();
    bands_worked_unconfirmed.clear();
    modes_worked.clear();
    modes_confirmed.clear();
    confirmed_by.clear();
}

int dxcc_award::countBandsWorked() const { return std::popcount(bandWorkedMap); }
int dxcc_award::countBandsConfirmed() const { return std::popcount(bandConfirmedMap); }
int dxcc_award::countChallengeBandsWorked() const { return std::popcount(bandWorkedMap & ~dxccChallengeExcludedBands); }
int dxcc_award::countChallengeBandsConfirmed() const
{
    return std::popcount(bandConfirmedMap & ~dxccChallengeExcludedBands);
}

bool dxcc_award::validForDate(const QDateTime &date) const
{
    return date.isValid() && validForMSecs(date.toMSecsSinceEpoch());
}

bool dxcc_award::validForMSecs(qint64 msecs) const
{
    // Strict on both sides: the lowest qint64 fails even where the start is open.
    return msecs > m_validAfterMSecs && msecs < m_validBeforeMSecs;
}

void dxcc_award::setValidity(const QDateTime &start, const QDateTime &end)
{
    start_date = start;
    end_date = end;
    m_validAfterMSecs = start.isValid() ? start.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    m_validBeforeMSecs = end.isValid() ? end.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}
