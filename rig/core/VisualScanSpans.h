#pragma once

#include "core/SignalStrengthReading.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The TS-590S band sweep's spans, the span kept per band in the preferences,
// and the text of its sweep commands and replies.
namespace VisualScanSpans {

// Every span holds this many steps.
constexpr qint64 stepsPerSpan = 200;
// The span menu's item that switches scaling rather than choosing a span.
constexpr int scaledTag = 7;
constexpr int defaultSpan = 3;

struct Width
{
    qint64 sweepCycles = 0; // Hz
    qint64 stepCycles = 0;  // Hz
};
// A span index outside 0..6 gives the 200 kHz span.
Width widthOfSpan(qint64 span);

// The preference key of a band number ("visual_scan_span_40M"); empty for a
// band whose span is not kept.
QString spanKeyForBand(int band);
// The span a band starts with before the operator chooses one.
int defaultSpanForBand(int band);
// The stored span of the band, or its default when none is stored.
int scanSpanForBand(int band);
// Stores the span for the band; false, nothing stored, for a band whose
// span is not kept.
bool storeSpanForBand(int band, int span);

// "VS1" + the centre in 11 digits + ";".
QByteArray centreCommand(qint64 centreCycles);
// "VS2" + the span index + ";".
QByteArray spanCommand(int span);

// The sweep's edges as the radio reports them after "VS3;".
struct Range
{
    quint64 lower = 0;
    quint64 centre = 0;
    quint64 upper = 0;
    int span = 0;
};
constexpr int rangeReplyLength = 38;
constexpr int readingReplyLength = 19;
// A 38-byte "VS3...;" reply; nothing for anything else.
std::optional<Range> parseRange(const QByteArray &reply);
// A 19-byte "VS4" + 11-digit frequency + 4-digit level + ";" reply.
std::optional<SignalStrengthReading> parseReading(const QByteArray &reply);

} // namespace VisualScanSpans
