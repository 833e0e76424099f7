#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QList>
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

// A contact's QSL states as the passes read them (ignoreForAwards,
// qslSentStatus, qslReceivedStatus of the record).
// Texts of up to four characters (each below U+8000) packed into one number, so the caches
// below compare a number instead of a string for every contact; longer
// texts give longTextKey and are compared as text.
inline constexpr quint64 longTextKey = ~quint64(0);
quint64 shortTextKey(const QString &text);

struct QslFacts
{
    bool ignoreForAwards = false;
    bool sent = false;
    bool received = false;
};

// The QSL facts of a contact, worked out once per distinct QSL text: a log
// holds a handful of them, and the case-insensitive tests cost more than
// the look-up.
class QslTexts
{
public:
    QslFacts of(const QSOObject &qso);

private:
    struct TextFacts
    {
        bool positive = false; // a QSL value that counts as sent or received
        bool ignore = false;   // "I": left out of awards
        bool requested = false; // "R"
    };
    struct Cache
    {
        QList<quint64> keys;
        QList<QString> texts;
        QList<TextFacts> facts;
        int last = -1;
        const TextFacts &of(const QString &text);
    };
    Cache m_sent;
    Cache m_received;
};

// What a pass adds to a row for one counted contact: worked, sent, received
// with the confirmation words, and the call while fewer than callsKept.
// seenBits remembers the confirmation bits already written to the row, so a
// row's text is searched once per word rather than once per contact.
template <typename Row>
void countContact(Row &row, const QSOObject &qso, const QslFacts &qsl, qint32 &seenBits);
// countContact without the call, for rows that keep their calls elsewhere.
template <typename Row>
void countFigures(Row &row, const QSOObject &qso, const QslFacts &qsl, qint32 &seenBits);

// What the passes need of a contact's receive band, worked out once per
// distinct band text: a log repeats a handful of bands, so the upper-casing,
// the table look-up and the prefix test happen once per text rather than
// once per contact.
class BandTexts
{
public:
    struct Facts
    {
        int number = 0;          // bandToInteger of the upper-cased text
        bool legalForAward = true; // not 60M
    };
    const Facts &of(const QString &band);

private:
    QList<quint64> m_keys;
    QList<QString> m_texts;
    QList<Facts> m_facts;
    int m_last = -1;
};

// The band number a WAS or DXCC count uses: SAT and EME for satellite and
// EME contacts, else that of the receive band.
int bandNumberOf(const QSOObject &qso, BandTexts &bands);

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
// fetchedTexts: the bits (1 << TextField) of the texts the visitor reads,
// fetched ahead of it.
bool visit(const QSOList *snapshot, const std::function<bool()> &cutShort,
           const std::function<void(const QSOObject &)> &visitor, quint64 fetchedTexts = 0);
template <typename... Fields>
constexpr quint64 textBits(Fields... fields)
{
    return ((quint64(1) << int(fields)) | ...);
}

} // namespace AwardCounting

#include "records/QSOObject.h"

template <typename Row>
void AwardCounting::countFigures(Row &row, const QSOObject &qso, const QslFacts &qsl, qint32 &seenBits)
{
    ++row.worked;
    if (qsl.sent)
        ++row.sent;
    if (qsl.received) {
        ++row.received;
        const qint32 newBits = qso.confirmed_by() & ~seenBits;
        if (newBits) {
            seenBits |= newBits;
            addConfirmationWords(row.confirmed_by, newBits);
        }
    }
}

template <typename Row>
void AwardCounting::countContact(Row &row, const QSOObject &qso, const QslFacts &qsl, qint32 &seenBits)
{
    countFigures(row, qso, qsl, seenBits);
    if (row.worked < callsKept) {
        // Grown once to its cap rather than step by step: rehashing the set
        // as it fills was a fifth of a pass.
        if (row.calls.isEmpty())
            row.calls.reserve(callsKept);
        row.calls.insert(qso.call());
    }
}
