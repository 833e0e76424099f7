/*
 * Turns the TAB-separated text of a band plan into segments and back. Reading splits the text into
 * lines, a line into at most six fields, and converts hertz to the megahertz held in memory; a
 * line then becomes a segment, is listed as refused or is passed over. Writing uses the same field
 * order. The two band-code mappings work as a pair: one gives the code written for a band name,
 * the other the band number when that code is read.
 */
#include "bandplan/BandPlanFile.h"

#include "core/LenientNumber.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace {

// Edges beyond this (1 THz) are not radio bands; they are refused rather than
// written back as nonsense.
constexpr double maximumHertz = 1.0e12;

// codeForBandName() must yield codes listed here, or a saved band reads back as number 0.
const QHash<int, int> &bandCodes()
{
    static const QHash<int, int> codes{
        {200, 1}, {160, 2}, {120, 3}, {90, 4},  {80, 5},  {60, 6},  {49, 7},  {41, 8},   {40, 9},   {30, 10},
        {25, 11}, {20, 12}, {19, 13}, {17, 14}, {16, 15}, {15, 16}, {13, 17}, {12, 18},  {11, 19},  {10, 20},
        {7, 21},  {6, 22},  {4, 23},  {2, 24},  {125, 25}, {70, 26}, {33, 27}, {23, 28}, {113, 29}, {110, 30},
        {103, 31}};
    return codes;
}

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

// The fields of one line: control characters (TAB included) before a field
// are skipped, so an empty field vanishes and the following ones move up.
QStringList fieldsOf(const QString &line)
{
    QStringList fields;
    qsizetype at = 0;
    const qsizetype size = line.size();
    while (fields.size() < 6) {
        while (at < size && isControl(line.at(at)))
            ++at;
        if (at >= size)
            break;
        qsizetype end = line.indexOf(QLatin1Char('\t'), at);
        if (end < 0)
            end = size;
        fields.append(line.mid(at, end - at));
        // The TAB itself is left for the skipping loop of the next round. For "7000000", TAB, TAB,
        // "CW" that loop passes both TABs, so "CW" lands in the place of the upper edge.
        at = end;
    }
    return fields;
}

double hertzFieldToMegahertz(const QString &field)
{
    return LenientNumber::leadingDouble(field.toLatin1()) / 1.0e6;
}

// NaN and infinity fail here, and so does exactly 1 THz.
bool edgeAcceptable(double megahertz) { return std::isfinite(megahertz) && megahertz >= 0.0 && megahertz * 1.0e6 < maximumHertz; }

// Rounds to the nearest hertz, since the product can land just below a whole number, and pads with
// zeros to nine digits: 7.1 gives "007100000". Longer numbers keep all their digits.
QByteArray hertzText(double megahertz)
{
    // 64-bit hertz: 10 GHz and up do not fit in 32 bits.
    return QByteArray::number(qint64(std::llround(megahertz * 1.0e6))).rightJustified(9, '0');
}

} // namespace

int BandPlanFile::bandNumberForCode(int code) { return bandCodes().value(code, 0); }

QString BandPlanFile::codeForBandName(const QString &bandName)
{
    // Stripping the letters would not give these names a usable code: "13CM" would become 13,
    // which is band number 17, where 113 is 29, and "3CM" would become 3, which bandCodes() does
    // not list.
    static const QHash<QString, QString> special{{QStringLiteral("11CM"), QStringLiteral("110")},
                                                 {QStringLiteral("1.25M"), QStringLiteral("125")},
                                                 {QStringLiteral("13CM"), QStringLiteral("113")},
                                                 {QStringLiteral("3CM"), QStringLiteral("103")}};
    if (auto it = special.constFind(bandName); it != special.cend())
        return *it;
    qsizetype first = 0;
    qsizetype last = bandName.size();
    while (first < last && bandName.at(first).isLetter())
        ++first;
    while (last > first && bandName.at(last - 1).isLetter())
        --last;
    return bandName.mid(first, last - first);
}

BandPlanFile::Contents BandPlanFile::read(const QByteArray &text)
{
    Contents contents;
    const QString whole = QString::fromUtf8(text);
    for (QStringView rawLine : QStringTokenizer(whole, QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString line = rawLine.toString();
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty())
            continue;
        const QStringList fields = fieldsOf(line);
        if (fields.isEmpty())
            continue;
        BandPlan segment;
        segment.lowerLimit = hertzFieldToMegahertz(fields.at(0));
        // Passed over without an entry in refused; a segment that starts at 0 Hz is dropped here
        // as well.
        if (segment.lowerLimit == 0.0)
            continue;
        if (fields.size() > 1)
            segment.upperLimit = hertzFieldToMegahertz(fields.at(1));
        // A segment has a width: a missing or lower upper edge is junk, not a plan.
        if (!edgeAcceptable(segment.lowerLimit) || !edgeAcceptable(segment.upperLimit)
            || segment.upperLimit <= segment.lowerLimit) {
            contents.refused.append(line.left(80));
            continue;
        }
        if (fields.size() > 2)
            segment.modeStr = fields.at(2);
        // An unknown code gives band number 0 but keeps the segment.
        if (fields.size() > 3)
            segment.band = bandNumberForCode(int(LenientNumber::leadingInteger(fields.at(3).toLatin1())));
        if (fields.size() > 4)
            segment.bandStr = fields.at(4);
        if (fields.size() > 5)
            segment.comment = fields.at(5);
        contents.segments.append(segment);
    }
    return contents;
}

QByteArray BandPlanFile::write(const QList<BandPlan> &segments, const QDateTime &now)
{
    QByteArray out;
    out += "--------------------- " + QLocale::system().toString(now, QLocale::LongFormat).toUtf8()
           + " ---------------------\n";
    for (const BandPlan &segment : segments) {
        // The code is derived from the band name; the number in segment.band is not written.
        out += hertzText(segment.lowerLimit) + '\t' + hertzText(segment.upperLimit) + '\t'
               + segment.modeStr.toUtf8() + '\t' + codeForBandName(segment.bandStr).toUtf8() + '\t'
               + segment.bandStr.toUtf8();
        if (!segment.comment.isEmpty())
            out += '\t' + segment.comment.toUtf8();
        out += '\n';
    }
    out += endLine() + '\n';
    return out;
}
