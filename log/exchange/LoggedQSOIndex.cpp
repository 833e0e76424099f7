#include "log/exchange/LoggedQSOIndex.h"

#include "core/ModeAndBandTables.h"
#include "log/store/LogStatusRules.h"
#include "log/store/QSODataSource.h"

#include <cmath>

LoggedQSOIndex::LoggedQSOIndex(const QSOList &log)
{
    m_byCall.reserve(log.size() / 2 + 1);
    for (const QSORecord &logged : log)
        add(logged);
}

void LoggedQSOIndex::add(const QSORecord &logged)
{
    if (!logged || logged->call().isEmpty())
        return;
    const std::optional<qint64> start = logged->qso_startMSecs();
    if (!start)
        return; // never a match
    Entry entry;
    entry.qso = logged;
    entry.startMSecs = *start;
    const QString band = QSODataSource::getQSOBand(*logged).toUpper();
    auto filedBand = m_bands.constFind(band);
    if (filedBand == m_bands.cend())
        filedBand = m_bands.insert(band, int(m_bands.size()));
    entry.band = *filedBand;
    // A log holds a handful of mode texts: each is classed once.
    const QString &mode = logged->textView(QSOObject::TextField::mode);
    auto known = m_modeTypes.constFind(mode);
    if (known == m_modeTypes.cend())
        known = m_modeTypes.insert(mode, mappedModeType(LogStatusRules::normalisedMode(mode)));
    entry.modeType = *known;
    m_byCall[logged->call().toUpper()].push_back(std::move(entry));
}

bool LoggedQSOIndex::containsCall(const QString &call) const
{
    return m_byCall.contains(call.toUpper());
}

QSORecord LoggedQSOIndex::findExactQSO(const QSOObject &qso, double matchRangeMinutes) const
{
    const QString call = qso.call().toUpper();
    if (call.isEmpty())
        return {};
    const int modeType = mappedModeType(qso.mode());
    if (modeType == 0)
        return {};
    const QString band = QSODataSource::getQSOBand(qso).toUpper();
    if (band.isEmpty())
        return {};
    const auto found = m_byCall.constFind(call);
    const auto filedBand = m_bands.constFind(band);
    if (found == m_byCall.constEnd() || filedBand == m_bands.constEnd())
        return {};
    const std::optional<qint64> start = qso.qso_startMSecs();
    const double windowMSecs = matchRangeMinutes * 60.0 * 1000.0;
    for (const Entry &entry : found.value()) {
        // A record without a start time differs by nothing.
        const double apartMSecs = start ? std::fabs(double(*start - entry.startMSecs)) : 0.0;
        if (apartMSecs < windowMSecs && entry.band == *filedBand && entry.modeType == modeType)
            return entry.qso;
    }
    return {};
}
