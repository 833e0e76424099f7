/*
 * Compares an award's worked and confirmed totals with the pair kept in the preferences, and turns
 * a difference into a log line and up to two notifications. An AwardWords value supplies the
 * preference keys and the message templates, so the comparison itself knows nothing of a
 * particular award. check reads the saved pair, reports, then overwrites it, so a change is
 * reported once and becomes the baseline of the next call.
 */
#include "awards/AwardGains.h"

#include "platform/DebugLog.h"
#include "platform/Preferences.h"

AwardWords AwardWords::dxcc()
{
    return {QStringLiteral("awards_dxcc_worked"),
            QStringLiteral("awards_dxcc_confirmed"),
            QStringLiteral("DXCC: ..."),
            QStringLiteral("Award totals changed: DXCC worked %1/%2 confirmed: %3/%4"),
            QStringLiteral("DXCC Worked"),
            QStringLiteral("Congratulations! your DXCC worked count has increased from %1 to %2"),
            QStringLiteral("DXCC Confirmed"),
            QStringLiteral("Congratulations! your DXCC confirmed count has increased from %1 to %2")};
}

namespace {

// The words of an award whose texts differ only in its name.
AwardWords wordsFor(const QString &keyName, const QString &summaryName, const QString &lineName,
                    const QString &countName)
{
    // The name takes %1, and the later markers are replaced by lower-numbered ones that check
    // fills: for "STATE" the change line becomes "STATE worked %1/%2 confirmed: %3/%4". The
    // multi-argument arg replaces all markers in one pass; with chained calls, a %1 just inserted
    // would be filled by the next argument.
    return {QStringLiteral("awards_%1_worked").arg(keyName),
            QStringLiteral("awards_%1_confirmed").arg(keyName),
            QStringLiteral("%1: ...").arg(summaryName),
            QStringLiteral("Award totals changed: %1 worked %2/%3 confirmed: %4/%5").arg(lineName, QStringLiteral("%1"),
                                                                                        QStringLiteral("%2"),
                                                                                        QStringLiteral("%3"),
                                                                                        QStringLiteral("%4")),
            QStringLiteral("%1 Worked").arg(countName),
            QStringLiteral("Congratulations! your %1 worked count has increased from %2 to %3")
                .arg(countName, QStringLiteral("%1"), QStringLiteral("%2")),
            QStringLiteral("%1 Confirmed").arg(countName),
            QStringLiteral("Congratulations! your %1 confirmed count has increased from %2 to %3")
                .arg(countName, QStringLiteral("%1"), QStringLiteral("%2"))};
}

} // namespace

AwardWords AwardWords::state()
{
    return wordsFor(QStringLiteral("state"), QStringLiteral("WAS"), QStringLiteral("STATE"), QStringLiteral("STATES"));
}

AwardWords AwardWords::cqZone()
{
    return wordsFor(QStringLiteral("cqzone"), QStringLiteral("WAZ"), QStringLiteral("CQ Zone"),
                    QStringLiteral("CQ Zones"));
}

AwardWords AwardWords::iota()
{
    return wordsFor(QStringLiteral("iota"), QStringLiteral("IOTA"), QStringLiteral("IOTA"), QStringLiteral("IOTA"));
}

AwardWords AwardWords::vucc()
{
    return wordsFor(QStringLiteral("vucc"), QStringLiteral("VUCC"), QStringLiteral("VUCC"), QStringLiteral("VUCC"));
}

AwardGains::AwardGains(AwardWords words, Notify notify)
    : m_words(std::move(words))
    , m_notify(std::move(notify))
{
}

AwardTotals AwardGains::savedTotals(const Preferences &prefs) const
{
    return {prefs.intValue(m_words.workedKey, 0), prefs.intValue(m_words.confirmedKey, 0)};
}

void AwardGains::check(Preferences &prefs, const AwardTotals &now) const
{
    // Before the first stored totals there is nothing to compare with.
    if (prefs.contains(m_words.workedKey) && prefs.contains(m_words.confirmedKey)) {
        // savedTotals gives 0 for an absent key, which would read as a gain from 0; the contains
        // tests above keep that case out.
        const AwardTotals saved = savedTotals(prefs);
        // A move of either total, down as well as up, is logged, but a notification needs its own
        // total to rise: saved 10 and 5 against 12 and 4 notifies worked only.
        if (saved.worked != now.worked || saved.confirmed != now.confirmed) {
            debugLog(m_words.changeLine.arg(saved.worked).arg(now.worked).arg(saved.confirmed).arg(now.confirmed));
            if (now.worked > saved.worked && m_notify)
                m_notify(m_words.workedTitle, m_words.workedText.arg(saved.worked).arg(now.worked));
            if (now.confirmed > saved.confirmed && m_notify)
                m_notify(m_words.confirmedTitle, m_words.confirmedText.arg(saved.confirmed).arg(now.confirmed));
        }
    }
    // Stored even when nothing was compared, so the first pass sets the baseline silently. A loss
    // lowers the baseline, so winning the same unit back notifies again.
    prefs.setInt(m_words.workedKey, now.worked);
    prefs.setInt(m_words.confirmedKey, now.confirmed);
}
