/*
 * Formats a spot for two panadapter interfaces: a SmartSDR "add" command and a list of TCI
 * arguments. Both take the colour from the same age classes and pass the spot's texts through the
 * same cleaning, after which each applies its own escaping. The current time is passed in, so the
 * result depends on the arguments alone.
 */
#include "sdr/radio/PanadapterSpotFormat.h"

#include "core/TextEscaping.h"
#include "records/DXSpotObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int maxCallLength = 32;
constexpr int maxModeLength = 16;
constexpr int maxCommentLength = 128;
// SmartSDR separates its fields with spaces; it shows this character as one.
const QChar smartSdrSpace(0x7F);

// Control characters and line breaks are dropped, not replaced, and do not count towards
// maxLength.
QString withoutControlCharacters(const QString &text, int maxLength)
{
    QString clean;
    clean.reserve(std::min<qsizetype>(text.size(), maxLength));
    for (const QChar c : text) {
        if (clean.size() >= maxLength)
            break;
        if (c.category() != QChar::Other_Control && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            clean.append(c);
    }
    return clean;
}

// Spaces and "=" would start a new field of the command.
QString smartSdrField(const QString &text, int maxLength)
{
    // Cleaning must come first: 0x7F is itself a control character and would be removed again.
    // Both replacements are one for one, so the length limit still holds; "A B=C" keeps its five
    // characters.
    QString clean = withoutControlCharacters(text, maxLength);
    clean.replace(QLatin1Char(' '), smartSdrSpace);
    clean.replace(QLatin1Char('='), QLatin1Char('-'));
    return clean;
}

double ageSecondsOf(const DXSpotObject &spot, const QDateTime &now)
{
    // A spot without a valid time counts as brand new.
    return spot.timestamp.isValid() ? double(spot.timestamp.msecsTo(now)) / 1000.0 : 0.0;
}

} // namespace

namespace PanadapterSpotFormat {

// The limits belong to the older class: 60 seconds is already red, 300 yellow and 1800 gray. A
// negative age, from a spot dated after now, is magenta.
AgeClass ageClass(double ageSeconds)
{
    if (ageSeconds < 60)
        return {QStringLiteral("magenta"), 1, 0xFF00FF};
    if (ageSeconds < 300)
        return {QStringLiteral("red"), 2, 0xFF0000};
    if (ageSeconds < 1800)
        return {QStringLiteral("yellow"), 3, 0xFFFF00};
    return {QStringLiteral("gray"), 4, 0xA0A0A0};
}

// The lifetime is given in hours and sent in seconds, so 0.5 becomes 1800.
QString smartSdrAddCommand(const DXSpotObject &spot, const QDateTime &now, double ageHours)
{
    const AgeClass age = ageClass(ageSecondsOf(spot, now));
    // A qsx of 0 means no separate transmit frequency, so the spot's own is used.
    const double txMegahertz = spot.qsx_megahertz != 0.0 ? spot.qsx_megahertz : spot.megahertz;
    const qint64 timestamp = spot.timestamp.isValid() ? spot.timestamp.toSecsSinceEpoch() : 0;
    // Joined, not substituted: a spot text holding "%1" must stay text.
    const QStringList fields{
        QStringLiteral("add"),
        QStringLiteral("callsign=") + smartSdrField(spot.combinedCallsign, maxCallLength),
        QStringLiteral("rx_freq=") + QString::number(spot.megahertz, 'f', 6),
        QStringLiteral("tx_freq=") + QString::number(txMegahertz, 'f', 6),
        QStringLiteral("mode=") + smartSdrField(spot.mode, maxModeLength),
        QStringLiteral("color=") + age.smartSdrColor,
        QStringLiteral("source=vlmr"),
        QStringLiteral("spotter_callsign=") + smartSdrField(spot.dxde, maxCallLength),
        QStringLiteral("timestamp=") + QString::number(timestamp),
        QStringLiteral("lifetime_seconds=") + QString::number(qRound64(ageHours * 3600.0)),
        QStringLiteral("priority=") + QString::number(age.smartSdrPriority),
        QStringLiteral("trigger_action=tune"),
        QStringLiteral("comment=") + smartSdrField(spot.comments, maxCommentLength)};
    return fields.join(QLatin1Char(' '));
}

// Rounds because a product such as 14.074 * 1000000 can fall just below the whole number, and
// truncation would lose 1 Hz.
qint64 tciHertz(double megahertz) { return std::llround(megahertz * 1000000.0); }

// The length limit applies before encoding, so an escape is never cut in half.
QString tciField(const QString &text, int maxLength)
{
    return TextEscaping::stringByTCIEncoding(withoutControlCharacters(text, maxLength));
}

QStringList tciSpotArguments(const DXSpotObject &spot, const QDateTime &now)
{
    const AgeClass age = ageClass(ageSecondsOf(spot, now));
    // An empty comment is sent as the word "comments", so the last argument is not blank.
    const QString comment = spot.comments.isEmpty() ? QStringLiteral("comments")
                                                    : tciField(spot.comments, maxCommentLength);
    // The receiver gets these by position, so the order matters. The colour goes out in decimal:
    // magenta, 0xFF00FF, is 16711935.
    return {tciField(spot.combinedCallsign, maxCallLength), tciField(spot.mode, maxModeLength),
            QString::number(tciHertz(spot.megahertz)), QString::number(age.tciColor), comment};
}

} // namespace PanadapterSpotFormat
