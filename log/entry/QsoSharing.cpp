/*
 * Composes the text that announces a logged contact and handles the menu action that shares the
 * selected one. tweetSelectedQSO settles which record is meant and hands it to a callback, while
 * shareQSO turns a record into text through composeMessage and logs it. The options and the
 * current time come in as arguments, so nothing is remembered between calls.
 */
#include "log/entry/QsoSharing.h"

#include "core/StringToolkit.h"
#include "core/UserAlert.h"
#include "platform/DebugLog.h"

#include <QTimeZone>

namespace {

constexpr double milesPerKilometre = 0.6213711;
constexpr qint64 recentSeconds = 3600;

QString shareDistance(double kilometres, bool kmDistance)
{
    // A distance of 100 km reads "100.0 km", or "62.1 mi" when kmDistance is off.
    return kmDistance ? QString::asprintf("%0.1f km", kilometres)
                      : QString::asprintf("%0.1f mi", kilometres * milesPerKilometre);
}

} // namespace

QString QsoSharing::article(const QString &mode)
{
    static const QStringList anModes = {QStringLiteral("FT2"), QStringLiteral("FT4"), QStringLiteral("FT8"),
                                        QStringLiteral("FST4")};
    // The match is exact and case-sensitive: "FT8" gets "an", but "ft8" gets "a".
    return anModes.contains(mode) ? QStringLiteral("an") : QStringLiteral("a");
}

bool QsoSharing::isRecent(const QSOObject &qso, const QDateTime &now)
{
    const QDateTime done = qso.qso_done();
    // A contact that ended exactly 3600 seconds ago is still recent, one of 3601 seconds is not.
    // An end time in the future gives a negative difference and so counts as recent too.
    return !done.isValid() || done.secsTo(now) <= recentSeconds;
}

QString QsoSharing::lastLine(const QString &lastLine, const QString &stationCallSign)
{
    // replace() changes the string it is called on, so it works on a copy. With N0CALL as the
    // station call, "73 de @MYCALL" becomes "73 de N0CALL".
    return QString(lastLine).replace(QLatin1String("@MYCALL"), stationCallSign);
}

QString QsoSharing::composeMessage(const QSOObject &qso, const Options &options, const QDateTime &now)
{
    const QString anArticle = article(qso.mode());
    const QString country = safeString(qso.dxcc_country());
    const QString band = safeString(qso.band_rx());
    const QString last = lastLine(options.lastLine, options.stationCallSign);
    const bool recent = isRecent(qso, now);
    // The end time is converted because the text names UTC. A contact without a valid end time
    // counts as recent, so no invalid time is formatted here.
    const QString time = recent ? QString()
                                : qso.qso_done().toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!options.includeDetails) {
        if (recent)
            return QStringLiteral("I just logged %1 %2 QSO with %3 in %4 on %5.\n%6")
                .arg(anArticle, qso.mode(), qso.call(), country, band, last);
        return QStringLiteral("I logged %1 %2 QSO with %3 in %4 on %5 at %6 UTC.\n%7")
            .arg(anArticle, qso.mode(), qso.call(), country, band, time, last);
    }
    const QString firstName = safeString(qso.first_name());
    const QString city = safeString(qso.city());
    const QString state = safeString(qso.state());
    const QString distance = shareDistance(qso.distance(), options.kmDistance);
    if (recent)
        return QStringLiteral("I just logged %1 %2 QSO with %3, %4 in %5, %6, %7 on %8 (%9).\n")
                   .arg(anArticle, qso.mode(), qso.call(), firstName, city, state, country, band, distance)
               + last;
    return QStringLiteral("I logged %1 %2 QSO with %3, %4 in %5, %6, %7 on %8 at %9 UTC (")
               .arg(anArticle, qso.mode(), qso.call(), firstName, city, state, country, band, time)
           + distance + QStringLiteral(").\n") + last;
}

QString QsoSharing::shareQSO(const QSOObject &qso, const Options &options, const QDateTime &now)
{
    const QString message = composeMessage(qso, options, now);
    // The message goes in last, so a "%1" or "%2" within it is not taken for a placeholder.
    debugLog(QStringLiteral("sharingQSO:[%1], [%2]").arg(message.size()).arg(message));
    return message;
}

QString QsoSharing::sharingStatusText()
{
    return QStringLiteral("Live tweeting of logged QSOs is not available. As of January 2023, Twitter has disabled "
                          "all 3rd party access to their API");
}

bool QsoSharing::tweetSelectedQSO(quint64 rowsSelected, const std::function<QSORecord()> &firstSelected,
                                  const std::function<void(const QSORecord &qso)> &share)
{
    if (rowsSelected != 1) {
        UserAlertPresenter::present(UserAlert::warning(
            QStringLiteral("No Single QSO Selected"),
            QStringLiteral("Please select the single QSO you want to tweet in the Log Panel"),
            QStringLiteral("tweetSelectedQSO")));
        return false;
    }
    // The callback runs only once exactly one row is known to be selected. An unset callback
    // counts as no record and ends in the warning below.
    const QSORecord qso = firstSelected ? firstSelected() : QSORecord();
    if (!qso) {
        UserAlertPresenter::present(UserAlert::warning(
            QStringLiteral("No Single QSO Selected"),
            QStringLiteral("Please select the single QSO you want to share in the Log Panel"),
            QStringLiteral("tweetSelectedQSO")));
        return false;
    }
    if (share)
        share(qso);
    return true;
}
