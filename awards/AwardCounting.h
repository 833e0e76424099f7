#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>

class QSOObject;

// The counting steps every simple award pass (WAS, WAZ, IOTA) shares.
namespace AwardCounting {

// A row records the calls of its first 49 counted contacts.
inline constexpr int callsKept = 50;
// The band numbers of satellite and EME contacts.
inline constexpr int satelliteBandNumber = 32;
inline constexpr int emeBandNumber = 33;

// The words of a contact's confirmation bits in their fixed order ("LoTW",
// "eQSL", "CardC"), each added once.
void addConfirmationWords(QString &text, qint32 bits);

// Every band but those beginning with "60M" (ignoring case); an empty band
// is legal.
bool legalBandForAward(const QString &band);

// What a pass adds to a row for one counted contact: worked, sent, received
// with the confirmation words, and the call while fewer than callsKept.
// seenBits remembers the confirmation bits already written to the row, so a
// row's text is searched once per word rather than once per contact.
template <typename Row>
void countContact(Row &row, const QSOObject &qso, qint32 &seenBits);

// One calendar year of the system's time zone: the marathon options count
// only contacts that start in it.
class CalendarYear
{
public:
    explicit CalendarYear(int year);
    bool contains(const QDateTime &start) const;

private:
    qint64 m_from = 0;
    qint64 m_to = 0;
};

// Visits the snapshot in order; before each contact asks cutShort, and when
// it answers yes stops after the contact in hand. True when cut short.
bool visit(const QSOList *snapshot, const std::function<bool()> &cutShort,
           const std::function<void(const QSOObject &)> &visitor);

} // namespace AwardCounting

#include "records/QSOObject.h"

template <typename Row>
void AwardCounting::countContact(Row &row, const QSOObject &qso, qint32 &seenBits)
{
    ++row.worked;
    if (qso.qslSentStatus())
        ++row.sent;
    if (qso.qslReceivedStatus()) {
        ++row.received;
        const qint32 newBits = qso.confirmed_by() & ~seenBits;
        if (newBits) {
            seenBits |= newBits;
            addConfirmationWords(row.confirmed_by, newBits);
        }
    }
    if (row.worked < callsKept)
        row.calls.insert(qso.call());
}
