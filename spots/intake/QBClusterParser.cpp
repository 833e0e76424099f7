#include "spots/intake/QBClusterParser.h"

#include "core/ClusterParsers.h"
#include "core/DateTimeHelpers.h"
#include "core/LenientNumber.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "spots/intake/ClusterParserHost.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>

namespace {

// The column windows of a spot line (first column, length), counted from 0.
// They overlap on purpose: each is read by itself.
constexpr qsizetype spotterColumn = 6, spotterWidth = 11;
constexpr qsizetype frequencyColumn = 14, frequencyWidth = 12;
constexpr qsizetype callColumn = 26, callWidth = 13;
constexpr qsizetype commentColumn = 39, commentWidth = 31;
constexpr qsizetype flagColumn = 65, flagWidth = 4;

constexpr double smallestFrequencyMhz = 0.0001;
constexpr qint64 futureToleranceSeconds = 3600;

// Modes a skimmer writes into its comment.
constexpr std::array<QLatin1StringView, 9> skimmerModes = {
    QLatin1StringView("CW"),    QLatin1StringView("RTTY"),   QLatin1StringView("PSK31"),
    QLatin1StringView("PSK63"), QLatin1StringView("PSK125"), QLatin1StringView("BPSK"),
    QLatin1StringView("FT8"),   QLatin1StringView("FT4"),    QLatin1StringView("FT2")};

bool isCommentBlank(QChar c)
{
    return c.isSpace();
}

bool startsWithDxDe(const QString &line)
{
    return QStringView(line).left(6).compare(QLatin1StringView("DX de "), Qt::CaseInsensitive) == 0;
}

// The kHz text of the frequency window: its digits and dots only, read as
// far as they make a decimal number.
double frequencyKilohertz(QStringView window)
{
    std::array<char, 16> digits{};
    qsizetype count = 0;
    for (QChar c : window)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            digits[std::size_t(count++)] = char(c.unicode());
    return LenientNumber::leadingDouble(QByteArrayView(digits.data(), count));
}

QString callWithoutSpaces(QStringView window)
{
    QString result(window.size(), Qt::Uninitialized);
    QChar *out = result.data();
    for (QChar c : window)
        if (c != u' ')
            *out++ = c;
    result.truncate(out - result.constData());
    return result;
}

// A control character is line noise, never part of a call; a call holding
// one would go on to the look-ups and the log.
bool holdsLineNoise(const QString &call)
{
    return std::any_of(call.cbegin(), call.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u < 0xa0);
    });
}

bool marksASkimmer(QStringView spotter)
{
    for (qsizetype i = 0; i + 1 < spotter.size(); ++i)
        if (spotter.at(i) == u'-' && spotter.at(i + 1) == u'#')
            return true;
    return false;
}

// Runs of spaces become one; whitespace and line ends at both ends go.
QString squashedComment(QStringView window)
{
    qsizetype first = 0;
    qsizetype end = window.size();
    while (first < end && isCommentBlank(window.at(first)))
        ++first;
    while (end > first && isCommentBlank(window.at(end - 1)))
        --end;
    QString result(end - first, Qt::Uninitialized);
    QChar *out = result.data();
    for (qsizetype i = first; i < end; ++i) {
        const QChar c = window.at(i);
        if (c == u' ' && out != result.constData() && out[-1] == u' ')
            continue;
        *out++ = c;
    }
    result.truncate(out - result.constData());
    return result;
}

// The first comment word that names a skimmer mode, upper-cased; "" when none.
QString skimmerModeOf(QStringView comment)
{
    qsizetype start = 0;
    while (start < comment.size()) {
        qsizetype end = start;
        while (end < comment.size() && !QBClusterParser::isTokenSeparator(comment.at(end)))
            ++end;
        const QStringView word = comment.mid(start, end - start);
        if (word.size() >= 2 && word.size() <= 6)
            for (QLatin1StringView mode : skimmerModes)
                if (word.compare(mode, Qt::CaseInsensitive) == 0)
                    return QString(mode);
        start = end + 1;
    }
    return QString();
}

quint32 clusterFlagsOf(QStringView window)
{
    const QStringView flag = window.trimmed();
    if (flag.contains(u'+'))
        return 1;
    if (flag.contains(u'-'))
        return 2;
    if (flag.contains(u'='))
        return 3;
    return 0;
}

QString loggedUtcText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

} // namespace

QBClusterParser::QBClusterParser(const ClusterParserHost &host) : m_host(host) { loadSigPrefixes(); }

bool QBClusterParser::isTokenSeparator(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u',': case u'_': case u':': case u';': case u'!': case u'?':
        return true;
    default:
        return false;
    }
}

std::shared_ptr<DXSpotObject> QBClusterParser::parseLine(const QString &line, qint16 spotOrigin) const
{
    auto spot = std::make_shared<DXSpotObject>();
    if (!parseDxclusterString(line, spot.get(), spotOrigin))
        return nullptr;
    return spot;
}

bool QBClusterParser::parseDxclusterString(const QString &line, DXSpotObject *spot, qint16 spotOrigin) const
{
    if (!spot) {
        debugLog(QStringLiteral("qbClusterParser:parseDxclusterString:Not Initialized"));
        return false;
    }
    const QDateTime now = Clock::nowUtc();
    if (line.size() < minimumLineLength || !startsWithDxDe(line))
        return false;
    spot->origin = spotOrigin;
    spot->locator = 0;
    spot->received_stamp = now;

    const QStringView text(line);
    const QStringView spotterWindow = text.mid(spotterColumn, spotterWidth);
    const qsizetype colon = spotterWindow.indexOf(u':');
    if (colon < 0)
        return false;
    spot->dxde = spotterWindow.left(colon).toString();
    spot->dxde_skimmer = marksASkimmer(spot->dxde);

    const double megahertz = frequencyKilohertz(text.mid(frequencyColumn, frequencyWidth)) / 1000.0;
    if (!(megahertz > smallestFrequencyMhz))
        return false;
    spot->megahertz = megahertz;

    const QString call = callWithoutSpaces(text.mid(callColumn, callWidth));
    if (call.isEmpty() || holdsLineNoise(call))
        return false;
    spot->loadSpotWithCall(call);

    const QString comment = squashedComment(text.mid(commentColumn, commentWidth));
    if (!comment.isEmpty() && spot->dxde_skimmer)
        spot->skimmer_mode = skimmerModeOf(comment);
    spot->comments = comment;

    takeBandAndMode(*spot);
    spot->qsx_megahertz = 0.0;
    // A skimmer's comment is its decoder's report, not a spotter's words.
    if (!comment.isEmpty() && !spot->dxde_skimmer) {
        takeSplit(*spot);
        parseSigs(comment, spot, false);
    }

    if (const quint32 flags = clusterFlagsOf(text.mid(flagColumn, flagWidth)))
        spot->dxcluster_flags = flags;
    takeTime(*spot, line, now);
    return true;
}

void QBClusterParser::takeBandAndMode(DXSpotObject &spot) const
{
    QString band;
    QString bandPlanMode;
    m_host.frequencyToBandAndMode(spot.megahertz, &band, &bandPlanMode);
    spot.band = band;
    spot.band_numeric = quint32(std::max(0, bandToInteger(band)));
    const bool skimmerMode = spot.dxde_skimmer && !spot.skimmer_mode.isEmpty();
    spot.mode = skimmerMode ? spot.skimmer_mode : bandPlanMode;
    // The radio tunes by the plan's mode, whatever the skimmer decoded.
    spot.native_numeric_mode = quint32(std::max(0, m_host.modeStringToNum(bandPlanMode)));
    spot.mode_type = quint32(std::max(0, mappedModeType(spot.mode)));
}

void QBClusterParser::takeSplit(DXSpotObject &spot) const
{
    // Every mode but phone takes an RST report and a 1 kHz split by default;
    // mode_type already holds the mode's class.
    constexpr quint32 phone = 2;
    const double defaultSplit = !spot.mode.isEmpty() && spot.mode_type != phone ? 0.001 : 0.005;
    double lower = 0.0;
    double upper = 0.0;
    m_host.getBandLimits(spot.band, &lower, &upper);
    double qsx = 0.0;
    if (parseQSX(spot.comments, spot.megahertz, lower, upper, defaultSplit, &qsx))
        spot.qsx_megahertz = qsx;
}

// Clusters send only hour and minute: the spot is placed on today's date at
// that time, keeping now's second, so a spot from just before midnight seen
// just after it reads as almost a day old. Up to an hour ahead is a node's
// clock running fast and is kept; further ahead no guess is made: now.
void QBClusterParser::takeTime(DXSpotObject &spot, const QString &line, const QDateTime &now)
{
    const QDate day = now.date();
    const QTime clock = now.time();
    int hour = clock.hour();
    int minute = clock.minute();
    ClusterParsers::clusterZulu(line, &hour, &minute);
    const QDateTime date(day, QTime(hour, minute, clock.second()), Qt::UTC);
    const auto paddedCall = [&spot] { return StringToolkit::padTo(spot.combinedCallsign, loggedCallWidth); };
    if (!date.isValid()) {
        debugLog(QStringLiteral("parseDxclusterString:[%1] missing Timestamp:stringToParse:[%2]").arg(paddedCall(), line));
        spot.timestamp = now;
        return;
    }
    const qint64 ahead = now.msecsTo(date) / 1000;
    if (now.msecsTo(date) > futureToleranceSeconds * 1000) {
        debugLog(QStringLiteral("parseDxclusterString:spot:[%1] Future Timestamp: [%2] is %3 from now, setting to now: [%4]")
                     .arg(paddedCall(), loggedUtcText(date), stringFromTimeInterval(now, double(ahead)), loggedUtcText(now)));
        spot.timestamp = now;
        return;
    }
    spot.timestamp = date;
}
