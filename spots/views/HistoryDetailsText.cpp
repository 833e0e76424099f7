/*
 * Builds the details text first and looks for its coloured parts afterwards. Builder appends
 * labelled pieces and leaves out a piece, label included, when its value is missing. build() then
 * searches the finished text for each coloured value and records a run of start, length and colour
 * taken from the spot's status numbers. The ends of the band and mode pieces are noted while the
 * text grows, because those short values are searched for only up to that point.
 */
#include "spots/views/HistoryDetailsText.h"

#include "core/Bands.h"
#include "core/DateTimeHelpers.h"
#include "core/QBMegahertzFormatter.h"
#include "core/widgets/WindowHelpers.h"
#include "records/DXSpotObject.h"
#include "spots/views/SpotHistoryHost.h"

namespace {

// Status 0 and 2 have colours of their own; every other number, 1 included, gets the worked
// colour.
QColor statusColour(quint32 status, const SpotTableColours &colours)
{
    if (status == 0)
        return colours.unConfirmed;
    if (status == 2)
        return colours.confirmed;
    return colours.worked;
}

class Builder
{
public:
    // The label lives in the format, so an empty value leaves no dangling "Name:" behind.
    void add(const QString &format, const QString &value)
    {
        if (!value.isEmpty())
            text += format.arg(value);
    }
    void addDate(const QString &format, const QDateTime &date)
    {
        if (date.isValid())
            text += format.arg(DateTimeHelpers::adifDateSeconds(date));
    }
    QString text;
};

} // namespace

HistoryDetailsText HistoryDetailsText::build(const DXSpotObject &spot, const SpotHistoryHost &host, bool selected)
{
    Builder b;
    b.add(QStringLiteral("Call: %1"), spot.combinedCallsign);
    b.add(QStringLiteral(", DXCC: %1"), spot.dxcc_country);
    b.add(QStringLiteral(", Name: %1"), spot.first_name);
    b.add(QStringLiteral(", In Grid: %1"), spot.grid);
    b.text += QLatin1Char('\n');
    b.add(QStringLiteral("Reported by: %1"), spot.dxde);
    b.addDate(QStringLiteral(" at: %1"), spot.timestamp);
    b.add(QStringLiteral(" in Grid: %1"), spot.reportingGrid);
    b.add(QStringLiteral(", \"%1\""), spot.comments);
    b.text += QLatin1Char('\n');

    // Kept in a variable because the same string is written into the text and searched for again
    // when the mode is coloured.
    const QString mappedMode = host.mappedModeForString(spot.mode);
    // Where each coloured value first occurs in the text built up to it.
    qsizetype bandEnd = -1;
    // Both ends stay -1 when the spot has no frequency, since band and mode are then not written
    // and must not be coloured.
    qsizetype modeEnd = -1;
    const bool workedPart = spot.bandWorkedMap != 0 && spot.worked.isValid();
    if (spot.megahertz != 0.0) {
        b.add(QStringLiteral("MHz: %1"), QBMegahertzFormatter().stringForMegahertz(spot.megahertz).value_or(QString()));
        b.add(QStringLiteral(" %1"), spot.band);
        bandEnd = b.text.size();
        b.add(QStringLiteral(" %1"), mappedMode);
        modeEnd = b.text.size();
        if (workedPart)
            b.addDate(QStringLiteral(", Worked: %1"), spot.worked);
    } else if (workedPart) {
        b.addDate(QStringLiteral("Worked: %1"), spot.worked);
    }
    // The confirmed bands depend on the worked part, so they are left out when the spot has no
    // worked bands or no valid worked date.
    if (workedPart) {
        b.add(QStringLiteral(" On: %1"), bandMapToString(spot.bandWorkedMap));
        if (spot.bandConfirmedMap != 0)
            b.add(QStringLiteral(", Confirmed On: %1"), bandMapToString(spot.bandConfirmedMap));
    }
    if (spot.alarm_raised)
        b.add(QStringLiteral(", Alarm Raised: %1"), spot.alarms);

    HistoryDetailsText details;
    details.text = b.text;
    const SpotTableColours colours = host.colours();
    details.baseColour = host.spotQualifiesForTable(spot) ? colours.defaultText : QColor(Qt::darkGray);
    // Spots of these two origins keep the base colour throughout and return with no runs.
    if (spot.origin == DXSpotObject::OriginOwnStation || spot.origin == DXSpotObject::OriginDXdeLookup)
        return details;

    // Adds a run for the first place the value occurs, searching the whole text when within is
    // negative. In "Call: XX1XX, DXCC: France" the value "France" gives start 19 and length 6.
    // Runs are appended in the order of the calls below, not by position, so the entity's run
    // comes before the call's.
    const auto colourFirst = [&](const QString &value, qsizetype within, quint32 status, bool bold = false,
                                 bool italic = false) {
        if (value.isEmpty())
            return;
        const qsizetype at = details.text.left(within < 0 ? details.text.size() : within).indexOf(value);
        if (at < 0)
            return;
        QColor colour = statusColour(status, colours);
        if (selected)
            colour = brighterColor(colour, 0.25);
        details.runs.append({at, value.size(), colour, bold, italic});
    };
    colourFirst(spot.dxcc_country, -1, spot.dxccStatus);
    colourFirst(spot.combinedCallsign, -1, spot.callStatus, spot.vlmr_customer, spot.vlmr_customer);
    if (bandEnd >= 0)
        colourFirst(spot.band, bandEnd, spot.dxccBandStatus);
    // Italic marks a mode whose mapped name differs from the spot's own mode text.
    if (modeEnd >= 0)
        colourFirst(mappedMode, modeEnd, spot.dxccModeStatus, false,
                    !mappedMode.isEmpty() && !spot.mode.isEmpty() && mappedMode != spot.mode);
    colourFirst(spot.grid, -1, spot.gridStatus);
    // The alarms bypass colourFirst because their red depends on no status and is not brightened
    // for a selected row.
    if (spot.alarm_raised && !spot.alarms.isEmpty()) {
        const qsizetype at = details.text.indexOf(spot.alarms);
        if (at >= 0)
            details.runs.append({at, spot.alarms.size(), colours.red});
    }
    return details;
}
