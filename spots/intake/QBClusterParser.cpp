#include "spots/intake/QBClusterParser.h"

#include "core/ClusterParsers.h"
#include "core/DateTimeHelpers.h"
#include "core/LenientNumber.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "spots/intake/ClusterParserHost.h"
#include "spots/intake/SpotBlockPool.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>
#include <cstring>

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
constexpr qint64 msecsPerMinute = 60 * 1000;
constexpr qint64 msecsPerHour = 60 * msecsPerMinute;
constexpr qint64 msecsPerDay = 24 * msecsPerHour;

// Modes a skimmer writes into its comment, as the spot keeps them.
const std::array<QString, 9> &skimmerModes()
{
    static const std::array<QString, 9> modes = {
        QStringLiteral("CW"),    QStringLiteral("RTTY"),   QStringLiteral("PSK31"),
        QStringLiteral("PSK63"), QStringLiteral("PSK125"), QStringLiteral("BPSK"),
        QStringLiteral("FT8"),   QStringLiteral("FT4"),    QStringLiteral("FT2")};
    return modes;
}

bool isCommentBlank(QChar c)
{
    return c.isSpace();
}

// Keywords are plain ASCII: folding ASCII letters alone compares them without
// case, and far faster than a full Unicode comparison made for every line.
char16_t lowerAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

bool equalIgnoringAsciiCase(QStringView text, QStringView keyword)
{
    if (text.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (lowerAsciiLetter(text.at(i)) != lowerAsciiLetter(keyword.at(i)))
            return false;
    return true;
}

// "DX de " in any case: or-ing 0x20 makes only the two cases of a letter
// equal to its lower case.
bool startsWithDxDe(const QString &line)
{
    if (line.size() < 6)
        return false;
    const QChar *c = line.constData();
    return (c[0].unicode() | 0x20) == u'd' && (c[1].unicode() | 0x20) == u'x' && c[2] == u' '
        && (c[3].unicode() | 0x20) == u'd' && (c[4].unicode() | 0x20) == u'e' && c[5] == u' ';
}

// The kHz text of the frequency window: its digits and dots only, read as
// far as they make a decimal number.
double collectedKilohertz(QStringView window)
{
    std::array<char, 16> digits{};
    qsizetype count = 0;
    for (QChar c : window)
        if ((c >= u'0' && c <= u'9') || c == u'.')
            digits[std::size_t(count++)] = char(c.unicode());
    return LenientNumber::leadingDouble(QByteArrayView(digits.data(), count));
}

// The same reading in one pass over the window, for the frequencies nodes
// send (up to 15 digits): the digits as a whole number over a power of ten,
// both exact, so the one division rounds as the general conversion does.
double frequencyKilohertz(QStringView window)
{
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int mostDigits = 15;
    quint64 digits = 0;
    int count = 0;
    int fractionDigits = 0;
    bool point = false;
    bool ended = false; // a second dot ends the number
    for (QChar c : window) {
        const char16_t u = c.unicode();
        if (u == u'.') {
            ended = ended || point;
            point = true;
        } else if (u >= u'0' && u <= u'9' && !ended) {
            if (++count > mostDigits)
                return collectedKilohertz(window);
            digits = digits * 10 + (u - u'0');
            fractionDigits += point ? 1 : 0;
        }
    }
    return count == 0 ? 0.0 : double(digits) / powersOfTen[fractionDigits];
}

// A control character is line noise, never part of a call; a call holding
// one would go on to the look-ups and the log.
bool isLineNoise(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u < 0xa0);
}

// The call of the window without its spaces; *noise tells whether it holds
// line noise, found in the same pass.
QString callWithoutSpaces(QStringView window, bool *noise)
{
    QString result(window.size(), Qt::Uninitialized);
    QChar *out = result.data();
    bool noisy = false;
    for (QChar c : window)
        if (c != u' ') {
            noisy = noisy || isLineNoise(c);
            *out++ = c;
        }
    result.truncate(out - result.constData());
    *noise = noisy;
    return result;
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
    // Comments are padded with spaces to the time: most of the window.
    static constexpr char16_t fourSpaces[] = u"    ";
    while (end - first >= 4 && std::memcmp(window.data() + end - 4, fourSpaces, sizeof(char16_t) * 4) == 0)
        end -= 4;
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
            for (const QString &mode : skimmerModes())
                if (equalIgnoringAsciiCase(word, mode))
                    return mode;
        start = end + 1;
    }
    return QString();
}

// "+" before "-" before "=", wherever each stands in the window.
quint32 clusterFlagsOf(QStringView window)
{
    bool minus = false;
    bool equals = false;
    for (QChar c : window) {
        if (c == u'+')
            return 1;
        minus = minus || c == u'-';
        equals = equals || c == u'=';
    }
    return minus ? 2 : equals ? 3 : 0;
}

// The UTC date-time of an instant. Lines come by the hundred within one
// millisecond and carry the same minute, so each thread keeps the last one it
// made for each use: building a QDateTime costs more than a line's whole time
// arithmetic. The value depends on the instant alone; the memo changes no result.
struct UtcStampMemo
{
    qint64 msecs = 0;
    QDateTime stamp;

    const QDateTime &at(qint64 instant)
    {
        if (instant != msecs || !stamp.isValid()) {
            stamp = QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC);
            msecs = instant;
        }
        return stamp;
    }
};

// The number the mode and band tables give a text (a band's number, a
// mode's class), for the last few texts a thread asked about. Those tables
// are hashed by text, and a node's lines name a handful of bands and modes
// again and again: comparing a few letters with the ones kept costs a
// fraction of hashing them. A number holds for the tables it came from; a
// rebuild of the tables starts the memo again, and before any build the
// look-up itself answers (and logs).
template <int (*lookUp)(const QString &)>
struct TableNumberMemo
{
    static constexpr int kept = 4;
    const ModeAndBandTables *tables = nullptr;
    std::array<QString, kept> texts;
    std::array<int, kept> numbers{};
    int next = 0;

    int of(const QString &text)
    {
        const ModeAndBandTables *current = ModeAndBandTables::current();
        if (!current || text.isEmpty())
            return lookUp(text);
        if (current != tables) {
            texts.fill(QString());
            tables = current;
        }
        for (int i = 0; i < kept; ++i)
            if (texts[i].size() == text.size() && texts[i] == text)
                return numbers[i];
        const int number = lookUp(text);
        texts[next] = text;
        numbers[next] = number;
        next = (next + 1) % kept;
        return number;
    }
};

qint64 floorDivided(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

QString loggedUtcText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

} // namespace

QBClusterParser::QBClusterParser(const ClusterParserHost &host) : m_host(host) { loadSigPrefixes(); }

std::shared_ptr<DXSpotObject> QBClusterParser::parseLine(const QString &line, qint16 spotOrigin) const
{
    // Pooled: a spot's block is past the sizes the allocator serves quickly.
    auto spot = std::allocate_shared<DXSpotObject>(SpotBlockPool::Allocator<DXSpotObject>());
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
    thread_local UtcStampMemo nowMemo;
    const QDateTime now = nowMemo.at(Clock::nowMSecsSinceEpoch());
    if (line.size() < minimumLineLength || !startsWithDxDe(line))
        return false;
    spot->origin = spotOrigin;
    spot->locator = 0;
    spot->received_stamp = now;

    const QStringView text(line);
    const QStringView spotterWindow = text.mid(spotterColumn, spotterWidth);
    const qsizetype colon = std::find(spotterWindow.cbegin(), spotterWindow.cend(), u':') - spotterWindow.cbegin();
    if (colon == spotterWindow.size())
        return false;
    spot->dxde = spotterWindow.left(colon).toString();
    spot->dxde_skimmer = marksASkimmer(spot->dxde);

    const double megahertz = frequencyKilohertz(text.mid(frequencyColumn, frequencyWidth)) / 1000.0;
    if (!(megahertz > smallestFrequencyMhz))
        return false;
    spot->megahertz = megahertz;

    bool lineNoise = false;
    const QString call = callWithoutSpaces(text.mid(callColumn, callWidth), &lineNoise);
    if (call.isEmpty() || lineNoise)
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
    thread_local TableNumberMemo<bandToInteger> bandNumbers;
    thread_local TableNumberMemo<mappedModeType> modeTypes;
    spot.band_numeric = quint32(std::max(0, bandNumbers.of(band)));
    const bool skimmerMode = spot.dxde_skimmer && !spot.skimmer_mode.isEmpty();
    spot.mode = skimmerMode ? spot.skimmer_mode : bandPlanMode;
    // The radio tunes by the plan's mode, whatever the skimmer decoded.
    spot.native_numeric_mode = quint32(std::max(0, m_host.modeStringToNum(bandPlanMode)));
    spot.mode_type = quint32(std::max(0, modeTypes.of(spot.mode)));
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
//
// Worked out on the milliseconds since the epoch (UTC knows no offsets): a
// calendar date and clock time built for every line cost more than the rest
// of the line's time handling together.
void QBClusterParser::takeTime(DXSpotObject &spot, const QString &line, const QDateTime &now)
{
    const auto paddedCall = [&spot] { return StringToolkit::padTo(spot.combinedCallsign, loggedCallWidth); };
    if (!now.isValid()) {
        debugLog(QStringLiteral("parseDxclusterString:[%1] missing Timestamp:stringToParse:[%2]").arg(paddedCall(), line));
        spot.timestamp = now;
        return;
    }
    const qint64 nowMsecs = now.toMSecsSinceEpoch();
    const qint64 dayStart = floorDivided(nowMsecs, msecsPerDay) * msecsPerDay;
    const qint64 sinceMidnight = nowMsecs - dayStart;
    int hour = int(sinceMidnight / msecsPerHour);
    int minute = int(sinceMidnight / msecsPerMinute % 60);
    const qint64 second = sinceMidnight / 1000 % 60;
    ClusterParsers::clusterZulu(line, &hour, &minute);
    const qint64 dateMsecs = dayStart + hour * msecsPerHour + minute * msecsPerMinute + second * 1000;
    const qint64 aheadMsecs = dateMsecs - nowMsecs;
    if (aheadMsecs > futureToleranceSeconds * 1000) {
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(dateMsecs, Qt::UTC);
        const qint64 ahead = aheadMsecs / 1000;
        debugLog(QStringLiteral("parseDxclusterString:spot:[%1] Future Timestamp: [%2] is %3 from now, setting to now: [%4]")
                     .arg(paddedCall(), loggedUtcText(date), stringFromTimeInterval(now, double(ahead)), loggedUtcText(now)));
        spot.timestamp = now;
        return;
    }
    thread_local UtcStampMemo lineTimeMemo;
    spot.timestamp = lineTimeMemo.at(dateMsecs);
}
