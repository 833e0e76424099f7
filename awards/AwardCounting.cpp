#include "awards/AwardCounting.h"

#include "core/LogFieldRules.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"

#include <QTimeZone>

#include <bit>

void AwardCounting::addConfirmationWords(QString &text, qint32 bits)
{
    if (bits & QSOObject::ConfirmedByLotw)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("LoTW"));
    if (bits & QSOObject::ConfirmedByEqsl)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("eQSL"));
    if (bits & QSOObject::ConfirmedByCard)
        text = StringToolkit::addWithOptionalCommaIfNotRedundant(text, QStringLiteral("CardC"));
}

bool AwardCounting::legalBandForAward(const QString &band)
{
    return !StringToolkit::hasPrefixCaseInsensitive(band, QStringLiteral("60M"));
}

bool AwardCounting::visit(const QSOList *snapshot, const std::function<bool()> &cutShort,
                          const std::function<void(const QSOObject &)> &visitor, quint64 fetchedTexts)
{
    if (!snapshot)
        return false;
    // The records lie scattered on the heap, and a pass spends most of its
    // time waiting for them: fetch each record a few steps ahead, its slots
    // of texts a few steps after that, and the texts read a step later.
    constexpr qsizetype recordsAhead = 8;
    constexpr qsizetype slotsAhead = 4;
    constexpr qsizetype textsAhead = 2;
    const qsizetype count = snapshot->size();
    const QSORecord *records = snapshot->constData();
    for (qsizetype index = 0; index < count; ++index) {
        if (index + recordsAhead < count)
            records[index + recordsAhead]->prefetchPassFields();
        if (index + slotsAhead < count)
            records[index + slotsAhead]->prefetchTexts();
        if (fetchedTexts && index + textsAhead < count) {
            const QSOObject &ahead = *records[index + textsAhead];
            for (quint64 fields = fetchedTexts; fields; fields &= fields - 1)
                ahead.prefetchText(QSOObject::TextField(std::countr_zero(fields)));
        }
        // The contact in hand still counts when the log turns busy.
        const bool stop = cutShort && cutShort();
        visitor(*records[index]);
        if (stop)
            return true;
    }
    return false;
}

AwardCounting::CalendarYear::CalendarYear(int year)
    : m_from(QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch())
    , m_to(QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), QTimeZone::systemTimeZone()).toMSecsSinceEpoch())
{
}

bool AwardCounting::CalendarYear::contains(const QDateTime &start) const
{
    if (!start.isValid())
        return false;
    const qint64 at = start.toMSecsSinceEpoch();
    return at >= m_from && at < m_to;
}

quint64 AwardCounting::shortTextKey(const QString &text)
{
    if (text.size() > 4)
        return longTextKey;
    quint64 key = 0;
    for (const QChar character : text) {
        if (character.unicode() >= 0x8000)
            return longTextKey;
        key = key << 15 | character.unicode();
    }
    // The length keeps "A" apart from "\0A".
    return key << 3 | quint64(text.size());
}

namespace {

// The same buffer as a text the cache keeps: a log's reader shares the
// buffers of texts that repeat, so most contacts are answered without
// reading their text at all (it lies elsewhere on the heap). The cache's
// copy keeps the buffer alive, so an equal pointer means an equal text.
bool sameBuffer(const QString &kept, const QString &text)
{
    return kept.constData() == text.constData() && kept.size() == text.size();
}

} // namespace

const AwardCounting::BandTexts::Facts &AwardCounting::BandTexts::of(const QString &band)
{
    for (int index = 0; index < m_texts.size(); ++index) {
        if (sameBuffer(m_texts.at(index), band)) {
            m_last = index;
            return m_facts.at(index);
        }
    }
    const quint64 key = shortTextKey(band);
    if (m_last >= 0 && m_keys.at(m_last) == key && (key != longTextKey || m_texts.at(m_last) == band))
        return m_facts.at(m_last);
    for (int index = 0; index < m_texts.size(); ++index) {
        if (m_keys.at(index) == key && (key != longTextKey || m_texts.at(index) == band)) {
            m_last = index;
            return m_facts.at(index);
        }
    }
    m_keys.append(key);
    m_texts.append(band);
    m_facts.append({bandToInteger(band.toUpper()), legalBandForAward(band)});
    m_last = int(m_texts.size()) - 1;
    return m_facts.at(m_last);
}

int AwardCounting::bandNumberOf(const QSOObject &qso, BandTexts &bands)
{
    // Most contacts name no satellite, and then neither test can hold.
    if (!qso.textView(QSOObject::TextField::satellite).isEmpty()) {
        if (qso.satelliteQSO())
            return satelliteBandNumber;
        if (qso.emeQSO())
            return emeBandNumber;
    }
    return bands.of(qso.textView(QSOObject::TextField::band_rx)).number;
}

const AwardCounting::QslTexts::TextFacts &AwardCounting::QslTexts::Cache::of(const QString &text)
{
    for (int index = 0; index < texts.size(); ++index) {
        if (sameBuffer(texts.at(index), text)) {
            last = index;
            return facts.at(index);
        }
    }
    const quint64 key = shortTextKey(text);
    if (last >= 0 && keys.at(last) == key && (key != longTextKey || texts.at(last) == text))
        return facts.at(last);
    for (int index = 0; index < texts.size(); ++index) {
        if (keys.at(index) == key && (key != longTextKey || texts.at(index) == text)) {
            last = index;
            return facts.at(index);
        }
    }
    keys.append(key);
    texts.append(text);
    facts.append({LogFieldRules::qslStatus(text), LogFieldRules::ignoreQsl(text),
                  text.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0});
    last = int(texts.size()) - 1;
    return facts.at(last);
}

AwardCounting::QslFacts AwardCounting::QslTexts::of(const QSOObject &qso)
{
    const TextFacts &sent = m_sent.of(qso.textView(QSOObject::TextField::qsl_sent));
    const TextFacts &received = m_received.of(qso.textView(QSOObject::TextField::qsl_received));
    return {sent.ignore || received.ignore, sent.positive || received.requested, received.positive};
}
