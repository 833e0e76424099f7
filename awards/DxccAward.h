#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <limits>

// One DXCC entity's row of the award table: what the entity list says of it
// (name, number, comment, validity, flag code) and what the last count of the
// log found for it.
struct dxcc_award
{
    qint32 dxcc_id = 0;
    qint32 worked = 0;
    qint32 sent = 0;
    qint32 received = 0;
    qint32 numBandsWorked = 0;
    qint32 numBandsConfirmed = 0;
    // 0 not worked, 1 worked, 2 confirmed; set before the search tests, so a
    // search never changes it.
    qint32 dxcc_status = 0;
    quint32 bandWorkedMap = 0;
    quint32 bandConfirmedMap = 0;
    quint32 bandUnconfirmedMap = 0;
    quint32 bandWorkedUnconfirmedMap = 0;
    bool deleted = false;
    bool provisional = false;
    QString prefix;
    QString dxcc_name;
    QString dxcc_comment;
    QSet<QString> calls;
    QString bands_worked;
    QString bands_confirmed;
    QString bands_unconfirmed;
    QString bands_worked_unconfirmed;
    QString confirmed_by;
    QString modes_worked;
    QString modes_confirmed;
    // An ISO country code (drawn as its emoji flag) or a longer text to show
    // in place of a flag.
    QString iso;
    // A contact counts for the entity only strictly between the two; invalid
    // stands for the distant past and the distant future.
    QDateTime start_date;
    QDateTime end_date;

    void resetValues();
    int countBandsWorked() const;
    int countBandsConfirmed() const;
    // 2M and 70CM do not count towards the DXCC Challenge; every other band does.
    int countChallengeBandsWorked() const;
    int countChallengeBandsConfirmed() const;
    bool validForDate(const QDateTime &date) const;
    // The same test on milliseconds since the epoch, for the counting pass.
    bool validForMSecs(qint64 msecs) const;
    // Sets start_date and end_date (invalid: open) and the bounds the
    // counting pass compares against.
    void setValidity(const QDateTime &start, const QDateTime &end);

private:
    qint64 m_validAfterMSecs = std::numeric_limits<qint64>::min();
    qint64 m_validBeforeMSecs = std::numeric_limits<qint64>::max();
};

// The band bits of 2M and 70CM, which the Challenge leaves out.
inline constexpr quint32 dxccChallengeExcludedBands = (1u << 12) | (1u << 13);
// 160M to 70CM, and the same without 60M, 4M, 2M and 70CM: the bands an entity
// can still be confirmed on with the all-bands option on and off.
inline constexpr quint32 dxccAllBandsMask = 16383;
inline constexpr quint32 dxccAwardBandsMask = 2043;
