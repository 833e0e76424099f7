/*
 * Maps band numbers to preference keys and span indexes, span indexes to widths in Hz, and both
 * ways between numbers and the sweep's fixed-width text. A sweep looks up the band's span, turns
 * it into a width, builds the commands from it and then parses what comes back. The parsers give
 * nothing for a reply of the wrong length, prefix or ending, or with a non-digit in a number
 * field.
 */
#include "rig/core/VisualScanSpans.h"

#include "platform/Preferences.h"

#include <array>

namespace VisualScanSpans {

namespace {

struct BandSpan
{
    int band;
    const char *key;
    int defaultSpan;
};

// 1.25 m falls back to the same 200 kHz span as the other bands without
// a default of their own.
constexpr std::array<BandSpan, 16> bandSpans{{
    {2, "visual_scan_span_160M", 3},  {5, "visual_scan_span_80M", 3},   {6, "visual_scan_span_60M", 3},
    {9, "visual_scan_span_40M", 3},   {10, "visual_scan_span_30M", 1},  {12, "visual_scan_span_20M", 3},
    {14, "visual_scan_span_17M", 2},  {16, "visual_scan_span_15M", 3},  {18, "visual_scan_span_12M", 2},
    {20, "visual_scan_span_10M", 5},  {22, "visual_scan_span_6M", 6},   {24, "visual_scan_span_2M", 3},
    {25, "visual_scan_span_125cm", 3}, {26, "visual_scan_span_70cm", 3}, {27, "visual_scan_span_33cm", 3},
    {28, "visual_scan_span_23cm", 3},
}};

// The pointer is into the constant table, so it stays valid; null means the band has no entry, as
// for band 0.
const BandSpan *find(int band)
{
    for (const BandSpan &entry : bandSpans) {
        if (entry.band == band)
            return &entry;
    }
    return nullptr;
}

// The caller checks the length first, since from + count must lie within the text. A sign or a
// space counts as a failure, which a general number parser might let through. Eleven digits fit
// easily in 64 bits.
std::optional<quint64> digits(const QByteArray &text, int from, int count)
{
    quint64 value = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + quint64(c - '0');
    }
    return value;
}

} // namespace

Width widthOfSpan(qint64 span)
{
    // The position in the table is the span index. A step must not be 0, because the sweep divides
    // by it: index 3 gives 200000 / 1000 = 200 steps.
    static constexpr std::array<Width, 7> widths{{
        {20000, 100}, {50000, 250}, {100000, 500}, {200000, 1000}, {500000, 2500}, {1000000, 5000}, {2000000, 10000},
    }};
    if (span < 0 || span >= qint64(widths.size()))
        return widths[defaultSpan];
    return widths[std::size_t(span)];
}

QString spanKeyForBand(int band)
{
    const BandSpan *entry = find(band);
    return entry ? QString::fromLatin1(entry->key) : QString();
}

int defaultSpanForBand(int band)
{
    const BandSpan *entry = find(band);
    return entry ? entry->defaultSpan : defaultSpan;
}

int scanSpanForBand(int band)
{
    const QString key = spanKeyForBand(band);
    if (key.isEmpty())
        return defaultSpan;
    return Preferences().intValue(key, defaultSpanForBand(band));
}

bool storeSpanForBand(int band, int span)
{
    const QString key = spanKeyForBand(band);
    if (key.isEmpty())
        return false;
    Preferences().setInt(key, span);
    return true;
}

QByteArray centreCommand(qint64 centreCycles)
{
    // A centre of 14070000 becomes VS100014070000; and a negative one is sent as eleven zeros.
    return "VS1" + QByteArray::number(std::max<qint64>(centreCycles, 0)).rightJustified(11, '0') + ';';
}

QByteArray spanCommand(int span) { return "VS2" + QByteArray::number(span) + ';'; }

std::optional<Range> parseRange(const QByteArray &reply)
{
    // The length adds up as 3 + 11 + 11 + 11 + 1 + 1 = 38, so the fields start at 3, 14, 25 and
    // 36. This check also keeps the reads in digits within the reply.
    if (reply.size() != rangeReplyLength || !reply.startsWith("VS3") || !reply.endsWith(';'))
        return std::nullopt;
    const auto lower = digits(reply, 3, 11);
    const auto centre = digits(reply, 14, 11);
    const auto upper = digits(reply, 25, 11);
    const auto span = digits(reply, 36, 1);
    if (!lower || !centre || !upper || !span)
        return std::nullopt;
    return Range{*lower, *centre, *upper, int(*span)};
}

std::optional<SignalStrengthReading> parseReading(const QByteArray &reply)
{
    if (reply.size() != readingReplyLength || !reply.startsWith("VS4") || !reply.endsWith(';'))
        return std::nullopt;
    // VS4000140700000012; gives frequency 14070000 and level 12.
    const auto cycles = digits(reply, 3, 11);
    const auto strength = digits(reply, 14, 4);
    if (!cycles || !strength)
        return std::nullopt;
    return SignalStrengthReading{*cycles, *strength};
}

} // namespace VisualScanSpans
