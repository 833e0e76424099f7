/*
 * Writes a looked-up station into the entry panel and passes the spot on to the compass, map,
 * pictures, alarms and reports. show is the main path: it runs the field sections in a fixed
 * order, each reading the spot, the record and the station's award status and writing through the
 * panel, and then hands the spot to the host. updateDisplayLat is a shorter path that refreshes
 * only the position and bearing. Later steps rely on earlier ones, such as a park's square
 * replacing the grid. The completion host may be null and is checked before use.
 */
#include "log/entry/StationDisplay.h"

#include "core/Bands.h"
#include "core/CallSign.h"
#include "core/DateTimeHelpers.h"
#include "core/GreatCircle.h"
#include "core/StringToolkit.h"
#include "log/entry/DuplicateLight.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupCompletionHost.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/StationDisplayHost.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"
#include "rig/core/RigControl.h"

#include <QLocale>
#include <cmath>

namespace {

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

const QString sotaHint = QStringLiteral("Enter SOTA code and press return to look up grid square");
const QString potaHint = QStringLiteral("Enter POTA code and press return to look up grid square");

// OriginLookup is not in this set, so an operator's lookup raises alarms only when the lookup
// alarm switch is on.
bool fromSpotSource(qint16 origin)
{
    return origin == DXSpotObject::OriginTelnet || origin == DXSpotObject::OriginExternal
           || origin == DXSpotObject::OriginWSJTX;
}

} // namespace

// Default wording in kilometres with one decimal: 1234.56 gives "1234.6 km". A host may override
// it.
QString StationDisplayHost::distanceString(double kilometres) const
{
    return QStringLiteral("%1 km").arg(QString::number(kilometres, 'f', 1));
}

// The default only splits the call into the spot and answers no entity, so callers must cope with
// null.
DxccPtr StationDisplayHost::splitCallAndGetDXCC(DXSpotObject &spot, const QString &call)
{
    spot.loadSpotWithCall(call);
    return nullptr;
}

StationDisplay::StationDisplay(LookupController &panel, StationDisplayHost &host, EntryPanelSettings &settings,
                               LookupCompletionHost *completion)
    : m_panel(panel)
    , m_host(host)
    , m_settings(settings)
    , m_completion(completion)
{
}

// The status codes used throughout: 1 is worked, 2 is confirmed, and anything else takes the
// unconfirmed colour.
QColor StationDisplay::statusColour(quint32 status) const
{
    switch (status) {
    case 1:
        return m_host.workedColor();
    case 2:
        return m_host.confirmedColor();
    default:
        return m_host.unConfirmedColor();
    }
}

// Entity number 0 means that no entity is known, so a worked or confirmed colour would say nothing
// and dark grey is shown instead.
QColor StationDisplay::entityColour(qint32 dxccId, quint32 status) const
{
    return dxccId == 0 ? QColor(Qt::darkGray) : statusColour(status);
}

// A value such as "4,5" names several zones or references, and one status cannot speak for all of
// them, so a list gets a neutral grey.
QColor StationDisplay::multiValueColour(const QString &value, quint32 status) const
{
    return value.contains(QLatin1Char(',')) ? m_host.tableGreySelected() : statusColour(status);
}

// The panel shows many values twice, in its dx and its contest fields. Writing both in one step
// keeps the two layouts in agreement.
void StationDisplay::setBoth(EntryField dx, EntryField contest, const QString &text)
{
    m_panel.setText(dx, text);
    m_panel.setText(contest, text);
}

void StationDisplay::colourBoth(EntryField dx, EntryField contest, const QColor &colour)
{
    m_panel.setFieldColour(dx, colour);
    m_panel.setFieldColour(contest, colour);
}

void StationDisplay::tipBoth(EntryField dx, EntryField contest, const QString &tip)
{
    m_panel.setFieldToolTip(dx, tip);
    m_panel.setFieldToolTip(contest, tip);
}

void StationDisplay::show(DXSpotObject &spot, const QSORecord &record, const LookupController::StationStatus &status)
{
    // A display always has a record: a spot without one shows its own call.
    const QSORecord qso = record ? record : std::make_shared<QSOObject>();
    if (!record)
        qso->setCall(spot.combinedCallsign);
    showCall(*qso, status.call);
    showFrequencyModeBand(spot, *qso, status);
    showPlainFields(*qso, status);
    showSpotter(spot);
    m_panel.setText(Field::locatorTextField, LookupController::positionSourceLabel(spot.locator));
    showGrid(*qso, status.grid);
    // The grid is remembered as guessed only when the position's source is a guess; otherwise an
    // empty text is passed, so an earlier station's guess does not linger.
    m_panel.setGuessedGrid(LookupController::guessedPositionSource(spot.locator) ? qso->grid() : QString());
    // Must follow showGrid: a park with a known place overwrites the grid and the state written
    // before.
    showAwardFields(spot, *qso, status);
    m_panel.addToNoteTextField(qso->comments());
    showStatusLine(spot, status);
    // After the status line, so a word about the hand-over is not overwritten.
    if (m_settings.isOn(Switch::sendToGoogleEarth))
        m_host.googleEarth(spot);
    // First of two passes: the table alarms and the picture. The second, after the bearing and the
    // reports, raises the alarm that needs the finished lookup.
    handOnToAlarmsAndPictures(spot, *qso, true, status);
    showBearing(spot, *qso);
    // Comes before the hand-overs below so that they receive the spot with its time offset already
    // filled in.
    fillTimeOffset(spot);
    // A lookup by the operator asks for fresh data; spots of other origins may be answered from
    // the cache.
    const bool allowCache = spot.origin != DXSpotObject::OriginLookup;
    m_host.lookupLocalTimeOrWeather(spot, allowCache);
    m_host.showSpotAllPanels(spot);
    m_host.udpLookupReport(spot);
    handOnToAlarmsAndPictures(spot, *qso, false, status);
}

void StationDisplay::showCall(const QSOObject &qso, quint32 callStatus)
{
    // Without a call the text stays, but the colour and the duplicate light below are still set
    // from the status.
    if (!qso.call().isEmpty())
        setBoth(Field::callSignTextField, Field::contestCallSignTextField, qso.call());
    colourBoth(Field::callSignTextField, Field::contestCallSignTextField, statusColour(callStatus));
    switch (callStatus) {
    case 2:
        m_panel.setDuplicateLight(true);
        m_panel.setDupConfirmed(true);
        break;
    case 1:
        m_panel.setDuplicateLight(true);
        // The panel may have no light, so the bulb is set only when there is one.
        if (DuplicateLight *light = m_panel.duplicateLight())
            light->setBulb(DuplicateLight::Bulb::red);
        m_panel.setDupConfirmed(false);
        break;
    default:
        m_panel.setDupConfirmed(false);
        m_panel.setDuplicateLight(false);
        break;
    }
}

void StationDisplay::showFrequencyModeBand(const DXSpotObject &spot, const QSOObject &qso,
                                           const LookupController::StationStatus &status)
{
    // The contact's frequency wins over the spot's.
    for (const double megahertz : {spot.megahertz, qso.rx_frequency()}) {
        // Zero means no frequency. With 14.025 in the spot and 14.030 in the record the fields are
        // written twice and end at 14.030; with zero in the record the spot's value stays.
        if (megahertz == 0.0)
            continue;
        // The panel's formatter is preferred. Plain number text steps in when there are no
        // resources or the formatter gives no answer.
        const QString text = m_panel.hasResources()
                                 ? m_panel.resources().megahertzFormatter().stringForMegahertz(megahertz).value_or(
                                       QString::number(megahertz))
                                 : QString::number(megahertz);
        setBoth(Field::megahertzTextField, Field::contestMegahertzTextField, text);
    }

    // The record decides whether a mode is shown at all: without one the fields stay untouched,
    // even if the spot carries a mode.
    if (!qso.mode().isEmpty()) {
        QString mode;
        bool changedByTable = false;
        // WSJT-X spots, and external spots with a park reference, bring a mode of their own that
        // is shown unmapped.
        const bool spotOwnMode = spot.origin == DXSpotObject::OriginWSJTX
                                 || (spot.origin == DXSpotObject::OriginExternal && !spot.pota.isEmpty());
        // A skimmer's mode comes first, then the spot's own mode, and only then the record's mode
        // passed through the mapping table.
        if (spot.dxde_skimmer && !spot.skimmer_mode.isEmpty()) {
            mode = spot.skimmer_mode;
        } else if (spotOwnMode && !spot.mode.isEmpty()) {
            mode = spot.mode;
        } else {
            mode = m_host.mappedModeForString(qso.mode());
            // Marks a mode that the table replaced. The dx field then shows it in bold italic, so
            // the operator can tell it from the record's own mode.
            changedByTable = !mode.isEmpty() && mode != qso.mode();
        }
        if (!mode.isEmpty())
            setBoth(Field::modeTextField, Field::contestModeTextField, mode);
        m_panel.setFieldBoldItalic(Field::modeTextField, changedByTable);
        m_panel.setFieldBoldItalic(Field::contestModeTextField, false);
        colourBoth(Field::modeTextField, Field::contestModeTextField, entityColour(qso.dxcc_id(), status.mode));
    }

    if (!qso.band_rx().isEmpty()) {
        setBoth(Field::bandTextField, Field::contestBandTextField, qso.band_rx());
        colourBoth(Field::bandTextField, Field::contestBandTextField, entityColour(qso.dxcc_id(), status.band));
    }
    // The band shown is the band of the frequency shown, whichever source
    // gave either of them.
    m_panel.bandFollowsMegahertz();
    // A power of 0 counts as not given and leaves the field alone.
    if (qso.power() != 0.0)
        setBoth(Field::powTextField, Field::contestPowTextField, QString::number(qso.power()));
    if (!qso.first_name().isEmpty()) {
        setBoth(Field::firstNameTextField, Field::contestFirstNameTextField, qso.first_name());
        // Bold italic marks a first name that the spot flags as overridden from the log.
        m_panel.setFieldBoldItalic(Field::firstNameTextField, spot.log_first_name_override);
        m_panel.setFieldBoldItalic(Field::contestFirstNameTextField, spot.log_first_name_override);
    }
}

void StationDisplay::showPlainFields(const QSOObject &qso, const LookupController::StationStatus &status)
{
    // Empty values are skipped, not written, so text already in a field survives a record that has
    // nothing for it. A field is therefore not cleared by showing another station.
    const auto both = [this](Field dx, Field contest, const QString &text) {
        if (!text.isEmpty())
            setBoth(dx, contest, text);
    };
    const auto one = [this](Field field, const QString &text) {
        if (!text.isEmpty())
            m_panel.setText(field, text);
    };
    both(Field::lastNameTextField, Field::contestLastNameTextField, qso.last_name());
    both(Field::streetTextField, Field::contestStreetTextField, qso.street());
    both(Field::cityTextField, Field::contestCityTextField, qso.city());
    if (!qso.state().isEmpty()) {
        setBoth(Field::stateTextField, Field::contestStateTextField, qso.state());
        colourBoth(Field::stateTextField, Field::contestStateTextField, statusColour(status.state));
    }
    // The record's ext_val_3 has priority for the postal state; the ordinary state is used when it
    // is empty.
    one(Field::postalStateTextField, qso.ext_val_3().isEmpty() ? qso.state() : qso.ext_val_3());
    both(Field::countyTextField, Field::contestCountyTextField, qso.county());
    both(Field::countryTextField, Field::contestCountryTextField, qso.postal_country());
    both(Field::zipTextField, Field::contestZipTextField, qso.zip());
    if (!qso.qsl_via().isEmpty()) {
        m_panel.setText(Field::qslviaTextField, qso.qsl_via());
        m_panel.setFieldToolTip(Field::qslviaTextField, qso.qsl_via());
        m_panel.display_qsl_via_attributes();
    }
    if (!qso.url().isEmpty()) {
        m_panel.setText(Field::urlTextField, qso.url());
        m_panel.setFieldColour(Field::urlTextField, m_host.linksColor());
    }
    if (qso.qso_start().isValid())
        m_panel.setText(Field::utcTextField, DateTimeHelpers::adifDateSeconds(qso.qso_start()));
    if (qso.qso_done().isValid())
        m_panel.setText(Field::utcEndTextField, DateTimeHelpers::adifDateSeconds(qso.qso_done()));
    // A serial number of 0 means none was exchanged and is not shown.
    if (qso.srx_numeric() != 0)
        m_panel.setText(Field::contestSrxTextField, QString::number(qso.srx_numeric()));
    if (qso.stx_numeric() != 0) {
        // With the switch on, the number is padded to three digits: 7 becomes "007", while 1234
        // stays whole.
        const bool leadingZeros = m_settings.isOn(Switch::leadingZerosButton);
        m_panel.setText(Field::contestStxTextField, leadingZeros
                                                        ? QString::asprintf("%03d", int(qso.stx_numeric()))
                                                        : QString::number(qso.stx_numeric()));
    }
    one(Field::contestSrxStringTextField, qso.srx());
    one(Field::contestStxStringTextField, qso.stx());
}

// A reporter whose name contains "Lookup" in any case is not a real spotter, so that test comes
// before the two sentences below.
QString StationDisplay::spotterToolTip(const DXSpotObject &spot, const QString &distanceText)
{
    if (spot.dxde.contains(QLatin1String("Lookup"), Qt::CaseInsensitive))
        return QString(QLatin1String(""));
    // A distance of 0 means it is unknown, and the shorter sentence without a distance is used.
    if (spot.reportersDistanceFromMe != 0.0)
        return QStringLiteral("Lookup DX de Spotter %1 in %2, %3 away")
            .arg(spot.dxde, spot.reportingCountry, distanceText);
    return QStringLiteral("Lookup DX de Spotter %1 in %2").arg(spot.dxde, spot.reportingCountry);
}

void StationDisplay::showSpotter(const DXSpotObject &spot)
{
    if (spot.dxde.isEmpty())
        return;
    QString title = spot.dxde;
    // Blanks and tabs are stripped from both ends for the button title; the tooltip keeps the
    // reporter's text as it came.
    while (!title.isEmpty() && (title.front() == QLatin1Char(' ') || title.front() == QLatin1Char('\t')))
        title.remove(0, 1);
    while (!title.isEmpty() && (title.back() == QLatin1Char(' ') || title.back() == QLatin1Char('\t')))
        title.chop(1);
    m_panel.setText(Field::dxdeButton, title);
    m_panel.setFieldToolTip(Field::dxdeButton,
                            spotterToolTip(spot, m_host.distanceString(spot.reportersDistanceFromMe)));
}

void StationDisplay::showGrid(const QSOObject &qso, quint32 gridStatus)
{
    const QString grid = qso.grid();
    // Fewer than four characters do not name a grid square, so there is nothing to look up and the
    // field's text is left alone.
    if (grid.size() < 4) {
        m_panel.setFieldToolTip(Field::gridTextField, QString(QLatin1String("")));
        return;
    }
    setBoth(Field::gridTextField, Field::contestGridTextField, grid);
    // Awards count by the four-character square: a grid of "JN58td" is looked up as "JN58".
    const QString square = grid.left(4);
    // The separator carries its own blanks, which is why the texts below put no space around their
    // markers.
    const QString separator = m_host.vuccOnly() ? QStringLiteral(" VUCC ") : QStringLiteral(" ");
    colourBoth(Field::gridTextField, Field::contestGridTextField, statusColour(gridStatus));
    if (gridStatus == 0) {
        tipBoth(Field::gridTextField, Field::contestGridTextField,
                QStringLiteral("%1 not worked on any%2band").arg(square, separator));
        return;
    }
    // The awards may be rebuilding the table: the display never waits for it.
    std::optional<VuccSquareAward> entry;
    // The text and the colour are already set at this point, so a table that cannot be read now
    // costs only the tooltip.
    if (!m_host.tryVuccSquare(square, &entry)) {
        debugLog(QStringLiteral("displaySpotOnScreen:vucc_lock timeout"));
        return;
    }
    QString tip(QLatin1String(""));
    // Both bands are listed only when the square is worked and also confirmed; a square that is
    // only worked gets the shorter text.
    if (entry && entry->worked != 0 && entry->received != 0)
        tip = QStringLiteral("%1 worked on%2%3\nconfirmed on%4%5")
                  .arg(square, separator, entry->bands_worked, separator, entry->bands_confirmed);
    else if (entry && entry->worked != 0)
        tip = QStringLiteral("%1 worked on%2%3").arg(square, separator, entry->bands_worked);
    tipBoth(Field::gridTextField, Field::contestGridTextField, tip);
}

void StationDisplay::showAwardFields(const DXSpotObject &spot, const QSOObject &qso,
                                     const LookupController::StationStatus &status)
{
    if (!qso.ten_ten().isEmpty())
        setBoth(Field::tenTenTextField, Field::contestTenTenTextField, qso.ten_ten());
    if (!qso.itu().isEmpty()) {
        setBoth(Field::ituTextField, Field::contestItuTextField, qso.itu());
        colourBoth(Field::ituTextField, Field::contestItuTextField, multiValueColour(qso.itu(), status.itu));
    }
    if (!qso.cq_zone().isEmpty()) {
        setBoth(Field::cqTextField, Field::contestCqTextField, qso.cq_zone());
        colourBoth(Field::cqTextField, Field::contestCqTextField, multiValueColour(qso.cq_zone(), status.cqzone));
    }
    // The spot's number fills in when the record has none.
    const QString skcc = qso.skcc().isEmpty() ? spot.skcc : qso.skcc();
    if (!skcc.isEmpty()) {
        setBoth(Field::skccTextField, Field::contestSkccTextField, skcc);
        m_panel.setFieldColour(Field::skccTextField, statusColour(status.call));
        m_panel.setFieldColour(Field::contestSkccTextField,
                               status.call == 1 || status.call == 2 ? m_host.unConfirmedColor() : m_host.tableBlack());
    }

    const QString iota = qso.iota();
    if (iota.isEmpty()) {
        tipBoth(Field::iotaTextField, Field::contestIotaTextField, QString(QLatin1String("")));
    } else {
        setBoth(Field::iotaTextField, Field::contestIotaTextField, iota);
        colourBoth(Field::iotaTextField, Field::contestIotaTextField, multiValueColour(iota, status.iota));
        // Without a completion host there is no name, and the tooltip stays as it was.
        if (const std::optional<QString> name = m_completion ? m_completion->iotaName(iota) : std::nullopt) {
            tipBoth(Field::iotaTextField, Field::contestIotaTextField, *name);
            if (m_settings.isOn(Switch::includeSigNamesButton))
                m_panel.addToNoteTextField(*name);
        }
    }

    const QString sota = qso.sota();
    if (sota.isEmpty()) {
        tipBoth(Field::sotaTextField, Field::contestSotaTextField, sotaHint);
    } else {
        setBoth(Field::sotaTextField, Field::contestSotaTextField, sota);
        colourBoth(Field::sotaTextField, Field::contestSotaTextField, multiValueColour(sota, status.sota));
        // The summit's name replaces the tooltip only when the host knows the reference.
        if (const std::optional<QString> name = m_host.summitName(sota))
            tipBoth(Field::sotaTextField, Field::contestSotaTextField, *name);
    }

    const QString pota = qso.pota();
    if (pota.isEmpty()) {
        m_panel.setFieldToolTip(Field::potaTextField, potaHint);
    } else {
        m_panel.setText(Field::potaTextField, pota);
        m_panel.setFieldColour(Field::potaTextField, statusColour(status.pota));
        const std::optional<ParkAnswer> park = m_host.park(pota);
        if (!park) {
            m_panel.setFieldToolTip(Field::potaTextField, potaHint);
        } else {
            // The state is added after a comma only when the park has one.
            m_panel.setFieldToolTip(Field::potaTextField,
                                    park->state.isEmpty() ? park->name
                                                          : park->name + QStringLiteral(", %1").arg(park->state));
            // A placed park is where the station is: its square replaces the callbook's.
            if (park->validGeo) {
                // Only the text is replaced here; the colour and tooltip still come from the grid
                // and state written earlier.
                setBoth(Field::gridTextField, Field::contestGridTextField, park->grid);
                if (!park->state.isEmpty())
                    setBoth(Field::stateTextField, Field::contestStateTextField, park->state);
            }
        }
    }
    if (!qso.wwff().isEmpty()) {
        m_panel.setText(Field::wwffTextField, qso.wwff());
        m_panel.setFieldColour(Field::wwffTextField, statusColour(status.wwff));
    }

    if (!qso.dxcc_country().isEmpty())
        setBoth(Field::dxccTextField, Field::contestDXCCNameTextField, qso.dxcc_country());
    // The number is written even when it is 0, so a number from an earlier station cannot remain
    // beside an unknown entity. entityColour then shows it in grey.
    setBoth(Field::dxccNumericTextField, Field::contestDXCCNumericTextField, QString::number(qso.dxcc_id()));
    const QColor entity = entityColour(qso.dxcc_id(), status.dxcc);
    colourBoth(Field::dxccTextField, Field::contestDXCCNameTextField, entity);
    colourBoth(Field::dxccNumericTextField, Field::contestDXCCNumericTextField, entity);

    if (!qso.email().isEmpty()) {
        m_panel.setText(Field::emailTextField, qso.email());
        m_panel.setFieldColour(Field::emailTextField, m_host.linksColor());
    }
    if (!qso.rst_sent().isEmpty())
        setBoth(Field::rstsTextField, Field::contestRstsTextField, qso.rst_sent());
    if (!qso.rst_received().isEmpty())
        setBoth(Field::rstrTextField, Field::contestRstrTextField, qso.rst_received());
}

// The count appears only from two entries on: 3 gives " (3)", 1 gives nothing.
QString StationDisplay::countText(int baseCallEntries)
{
    return baseCallEntries >= 2 ? QStringLiteral(" (%1)").arg(baseCallEntries) : QString();
}

// An entry without a valid start time yields an empty line, which showStatusLine treats as nothing
// to show.
QString StationDisplay::statusLineText(const QSOObject &entry, bool confirmed, int baseCallEntries)
{
    const QDateTime start = entry.qso_start();
    if (!start.isValid())
        return QString();
    // The day is taken in UTC and written in the C locale, so the line reads the same whatever the
    // computer's time zone and language.
    const QString date = QLocale::c().toString(start.toUTC().date(), QStringLiteral("yyyy-MM-dd"));
    const QString format =
        confirmed ? QStringLiteral("%1 Confirmed %2 on %3 %4%5") : QStringLiteral("%1 Worked %2 on %3 %4%5");
    return format.arg(entry.call(), date, entry.band_rx(), entry.mode(), countText(baseCallEntries));
}

void StationDisplay::showStatusLine(const DXSpotObject &spot, const LookupController::StationStatus &status)
{
    QString line;
    // Confirmed is tested first, so a station with bits in both maps is reported as confirmed. The
    // contact may still be missing, hence the pointer checks.
    if (spot.bandConfirmedMap != 0) {
        if (status.workedQSO)
            line = statusLineText(*status.workedQSO, true, status.baseCallEntries);
    } else if (spot.bandWorkedMap != 0) {
        if (status.duplicateQSO)
            line = statusLineText(*status.duplicateQSO, false, status.baseCallEntries);
    } else {
        // With neither map set there is no previous contact to report: only the tooltip is reset,
        // and the main status line keeps its text.
        m_panel.setDupToolTip(QStringLiteral("If flashing, click to display previous QSO's in the Log Panel"));
        return;
    }
    // An entry missing behind a band map changes neither.
    if (line.isEmpty())
        return;
    m_panel.setMainStatus(line);
    m_panel.setDupToolTip(line);
}

// The entity is added only when both parts are known; without a call there is no caption, whatever
// the entity.
QString StationDisplay::pictureCaption(const QString &call, const QString &entity)
{
    if (call.isEmpty())
        return QString();
    if (entity.isEmpty())
        return call;
    return call + QStringLiteral(" - ") + StringToolkit::capitalizedString(entity);
}

// Called twice by show, with beforeBearing choosing the half to run. The early return in the first
// branch keeps the picture from being requested twice.
void StationDisplay::handOnToAlarmsAndPictures(const DXSpotObject &spot, const QSOObject &qso, bool beforeBearing,
                                               const LookupController::StationStatus &status)
{
    const bool lookupAlarms = m_settings.isOn(Switch::lookupAlarmsButton);
    if (!beforeBearing) {
        const bool asked = fromSpotSource(spot.origin) || (lookupAlarms && spot.origin == DXSpotObject::OriginLookup);
        // Alarm type index 0 turns this alarm off, and a record without a call cannot raise it.
        if (asked && m_settings.index(EntryPanelSettings::Popup::alarmTypeTwo) != 0 && !qso.call().isEmpty())
            m_host.checkAlarmsAfterLookupSpot(spot, status);
        return;
    }
    // The host's table filter applies to lookups as well: the alarm switch alone does not raise an
    // alarm for a spot the table would not accept.
    if ((fromSpotSource(spot.origin) || lookupAlarms) && m_host.spotQualifiesForTable(spot))
        m_host.checkSpotAlarms(spot);
    if (!m_panel.lookupImages())
        return;
    // Both calls handed on come from the same source: the spot when it has a base call, otherwise
    // the record, so the base and the full call belong together.
    const bool spotHasBase = !spot.baseCall.isEmpty();
    m_host.showQslPicForCall(spotHasBase ? spot.baseCall : CallSign::getBaseCall(qso.call()),
                             spotHasBase ? spot.combinedCallsign : qso.call(),
                             pictureCaption(qso.call(), qso.dxcc_country()), qso.imageURLString(), qso.dxcc_country(),
                             spot.origin != DXSpotObject::OriginLookup);
}

StationDisplay::Bearing StationDisplay::bearingLine(double ownLatitude, double ownLongitude, double latitude,
                                                    double longitude)
{
    Bearing line;
    // bearingBetween takes the longitude first, while this function takes the latitude first.
    // Swapping the two ends gives the bearing back from the other station.
    line.to = bearingBetween(ownLongitude, ownLatitude, longitude, latitude);
    line.from = bearingBetween(longitude, latitude, ownLongitude, ownLatitude);
    // The long path is the opposite direction: 350 plus 180 is 530, which wraps to 170.
    line.longPath = std::fmod(line.to + 180.0, 360.0);
    // fmod keeps the sign of its first argument, so a bearing of -200 would give -20 and is turned
    // into 340.
    if (line.longPath < 0)
        line.longPath += 360.0;
    const double phi1 = ownLatitude * degreesToRadians;
    const double phi2 = latitude * degreesToRadians;
    const double dPhi = phi2 - phi1;
    const double dLambda = (longitude - ownLongitude) * degreesToRadians;
    // The haversine formula, which stays accurate for short distances. From 0,0 to latitude 0,
    // longitude 90 it gives 0.5, and the distance becomes a quarter of the great circle.
    const double a = std::sin(dPhi / 2) * std::sin(dPhi / 2)
                     + std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    // Rounding can lift the value slightly above 1 for opposite points of the globe, where asin
    // would answer NaN; hence the cap.
    line.distance = 2.0 * earthRadiusKm * std::asin(std::sqrt(std::min(1.0, a)));
    return line;
}

// Gives the bearing, the long path and the bearing back, then the distance, as in
// "45.0°/225.0°/230.3° 1234.6 km". The field's tooltip names the parts in this order, so the two
// must change together.
QString StationDisplay::bearingText(const Bearing &bearing, const QString &distanceText)
{
    const QString degree = QStringLiteral("\u00B0");
    return QString::asprintf("%0.1f", bearing.to) + degree + QLatin1Char('/') + QString::asprintf("%0.1f", bearing.longPath)
           + degree + QLatin1Char('/') + QString::asprintf("%0.1f", bearing.from) + degree + QLatin1Char(' ')
           + distanceText;
}

void StationDisplay::showBearing(const DXSpotObject &spot, const QSOObject &qso)
{
    const double ownLatitude = m_completion ? m_completion->stationLatitude() : 0.0;
    const double ownLongitude = m_completion ? m_completion->stationLongitude() : 0.0;
    // The other end is the panel's position to log, not the spot's, so that position must be set
    // before the display runs. Without a completion host the own position counts as 0,0.
    const Bearing line = bearingLine(ownLatitude, ownLongitude, m_panel.latitude_to_log(), m_panel.longitude_to_log());
    m_panel.setText(Field::bearingDisplayTextField, bearingText(line, m_host.distanceString(line.distance)));
    m_panel.setFieldToolTip(Field::bearingDisplayTextField, QStringLiteral("Bearing to/long path/bearing from, distance"));
    m_host.displayCompass(line.to, 0.0, line.distance, qso.call());
    m_host.composeLookupReport(spot);
}

void StationDisplay::fillTimeOffset(DXSpotObject &spot)
{
    // An offset that is already known is kept. A portable station is skipped because the entry is
    // found by its base call, which need not match the place it is working from.
    if (spot.minutesFromGMT != DXSpotObject::unknownTimeOffset || spot.locator == 0 || spot.portable)
        return;
    // The spot itself must have a usable position, by the same limits as SpotQuickGeolocation
    // uses; the null check protects the call below.
    if (std::abs(spot.latitude) > 90.0 || std::abs(spot.longitude) > 180.0
        || (spot.latitude == 0.0 && spot.longitude == 0.0) || !m_completion)
        return;
    const CallGeolocPtr place = m_completion->getGeoloc(spot.baseCall);
    if (place && place->minutesFromGMT != DXSpotObject::unknownTimeOffset)
        spot.minutesFromGMT = place->minutesFromGMT;
}

void StationDisplay::updateDisplayLat(double latitude, double longitude, const QString &grid, int locator)
{
    auto spot = std::make_shared<DXSpotObject>();
    // Fills the call parts from the panel's call field. It runs before the position is assigned,
    // so whatever the split puts into the spot cannot replace the values passed in.
    m_host.splitCallAndGetDXCC(*spot, m_panel.text(Field::callSignTextField));
    spot->latitude = latitude;
    spot->longitude = longitude;
    spot->grid = grid;
    // Marked as a lookup so that it is not taken for a spot received from outside.
    spot->origin = DXSpotObject::OriginLookup;
    spot->locator = qint16(locator);
    spot->timestamp = Clock::nowUtc();
    const RigControl &radio = m_panel.rig();
    // An open radio gives the real receive frequency, and the band is derived from it. Otherwise
    // the frequency and band are read from the panel's fields.
    if (radio.portIsOpen()) {
        spot->megahertz = radio.getRxFrequency();
        spot->band = frequencyToBand(spot->megahertz);
    } else {
        spot->megahertz = LookupController::megahertzOf(m_panel.text(Field::megahertzTextField));
        spot->band = m_panel.text(Field::bandTextField);
    }
    m_host.showSpotAllPanels(*spot);

    const double ownLatitude = m_completion ? m_completion->stationLatitude() : 0.0;
    const double ownLongitude = m_completion ? m_completion->stationLongitude() : 0.0;
    double bearing = 0.0;
    double distance = 0.0;
    // Longitudes come before latitudes here too. The target is again the panel's position to log,
    // so the caller should have stored the new position there for the bearing to match the spot
    // shown above.
    bearing_Distance(bearing, distance, ownLongitude, ownLatitude, m_panel.longitude_to_log(), m_panel.latitude_to_log());
    double longPath = std::fmod(bearing + 180.0, 360.0);
    if (longPath < 0)
        longPath += 360.0;
    const QString degree = QStringLiteral("\u00B0");
    // This shorter text has whole degrees and no bearing back: 45 gives "45°/225°" and the
    // distance.
    m_panel.setText(Field::bearingDisplayTextField, QString::asprintf("%0.0f", bearing) + degree + QLatin1Char('/')
                                                        + QString::asprintf("%0.0f", longPath) + degree
                                                        + QLatin1Char(' ') + m_host.distanceString(distance));
    // The compass gets the call from the split spot, since no record is at hand on this path.
    m_host.displayCompass(bearing, 0.0, distance, spot->combinedCallsign);
}
