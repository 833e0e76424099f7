#pragma once

#include "log/entry/LookupController.h"
#include "reference/dxcc.h"

#include <QColor>
#include <QString>
#include <optional>

class DXSpotObject;

// One grid square of the VUCC table: how often it was worked and confirmed,
// and on which bands.
struct VuccSquareAward
{
    int worked = 0;
    int received = 0;
    QString bands_worked;
    QString bands_confirmed;
};

// A park of the POTA list, as the station display shows it.
struct ParkAnswer
{
    QString name;
    QString state;
    QString grid;
    bool validGeo = false;
};

// What the station display needs of the rest of the program: the status
// colours, the VUCC table, the summit and park lists, the distance text, the
// log form of a mode, and the calls that hand the shown station on (the maps,
// the compass and rotor, the broadcasts, the alarms, the pictures). Each is a
// narrow call; this base gives the answers of an absent part (no colour
// change, nothing found, nothing sent), so a program without maps or alarms
// still shows its stations. Main thread, unless said otherwise.
class StationDisplayHost
{
public:
    virtual ~StationDisplayHost() = default;

    // Status colours: 0 not worked, 1 worked, 2 confirmed; a field holding
    // several values; the text colour.
    virtual QColor unConfirmedColor() const { return QColor(Qt::red); }
    virtual QColor workedColor() const { return QColor(Qt::blue); }
    virtual QColor confirmedColor() const { return QColor(Qt::darkGreen); }
    virtual QColor tableGreySelected() const { return QColor(Qt::gray); }
    virtual QColor tableBlack() const { return QColor(Qt::black); }
    virtual QColor linksColor() const { return QColor(Qt::blue); }

    // The VUCC table: whether only VUCC awards are shown, and the square's
    // entry read without waiting. Answers false when the table is busy
    // elsewhere (its lock held); then entry is untouched.
    virtual bool vuccOnly() const { return false; }
    virtual bool tryVuccSquare(const QString &square, std::optional<VuccSquareAward> *entry)
    {
        Q_UNUSED(square);
        entry->reset();
        return true;
    }

    // The summit's name and the park of a reference; none when the list
    // does not hold it.
    virtual std::optional<QString> summitName(const QString &code)
    {
        Q_UNUSED(code);
        return std::nullopt;
    }
    virtual std::optional<ParkAnswer> park(const QString &reference)
    {
        Q_UNUSED(reference);
        return std::nullopt;
    }
    // The station's local-time offset in minutes east of UTC from the call
    // geolocation list; unknownTimeOffset (32767) when none.
    virtual int geolocMinutesFromGMT(const QString &baseCall)
    {
        Q_UNUSED(baseCall);
        return 32767;
    }
    // "10007.5 km", or miles when the operator chose them.
    virtual QString distanceString(double kilometres) const;
    // The mode as the log writes it ("USB" gives "SSB").
    virtual QString mappedModeForString(const QString &mode) const { return mode; }
    // Splits the call into the spot's parts and names its entity (the
    // delegate's one whole-call resolution); none while it cannot.
    virtual DxccPtr splitCallAndGetDXCC(DXSpotObject &spot, const QString &call);

    // Where the shown station goes next.
    virtual void googleEarth(const DXSpotObject &spot) { Q_UNUSED(spot); }
    virtual bool spotQualifiesForTable(const DXSpotObject &spot)
    {
        Q_UNUSED(spot);
        return true;
    }
    virtual void checkSpotAlarms(const DXSpotObject &spot) { Q_UNUSED(spot); }
    virtual void checkAlarmsAfterLookupSpot(const DXSpotObject &spot, const LookupController::StationStatus &status)
    {
        Q_UNUSED(spot);
        Q_UNUSED(status);
    }
    virtual void displayCompass(double bearing, double elevation, double distance, const QString &callSign)
    {
        Q_UNUSED(bearing);
        Q_UNUSED(elevation);
        Q_UNUSED(distance);
        Q_UNUSED(callSign);
    }
    virtual void composeLookupReport(const DXSpotObject &spot) { Q_UNUSED(spot); }
    virtual void showSpotAllPanels(const DXSpotObject &spot) { Q_UNUSED(spot); }
    virtual void udpLookupReport(const DXSpotObject &spot) { Q_UNUSED(spot); }
    virtual void lookupLocalTimeOrWeather(const DXSpotObject &spot, bool allowCache)
    {
        Q_UNUSED(spot);
        Q_UNUSED(allowCache);
    }
    // The picture step: base call, full call, caption, picture address,
    // entity name, cache allowed.
    virtual void showQslPicForCall(const QString &baseCall, const QString &combinedCall, const QString &caption,
                                   const QString &imageUrl, const QString &country, bool allowCache)
    {
        Q_UNUSED(baseCall);
        Q_UNUSED(combinedCall);
        Q_UNUSED(caption);
        Q_UNUSED(imageUrl);
        Q_UNUSED(country);
        Q_UNUSED(allowCache);
    }
};
