// The entry panel's completion of a lookup and the display of a looked-up
// station or a logged contact.

#include "log/entry/LookupController.h"

#include "core/Bands.h"
#include "core/DateTimeHelpers.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/EntryPanelSettings.h"
#include "station/GeoCoder.h"
#include "log/entry/LookupCompletionHost.h"
#include "log/entry/LookupControllerHost.h"
#include "log/entry/LookupControllerResources.h"
#include "log/entry/LookupSpotCompletion.h"
#include "log/entry/SpotQuickGeolocation.h"
#include "log/entry/StationDisplay.h"
#include "log/entry/StationDisplayHost.h"
#include "log/store/LogIndexSets.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"

#include <QLocale>
#include <cmath>

namespace {

// A placemark file younger than this many days answers without a request.
constexpr double placemarkCacheDays = 60.0;

// The labels of the position-source codes 1 to 17.
constexpr const char *positionSourceLabels[] = {"Base",   "Country", "Call.ex", "Call.bm", "Call.be", "City",
                                                "Zip",    "Grid",    "Log G",   "Log LL",  "iNet LL", "iNet G",
                                                "APRS",   "SOTA",    "POTA",    "WSJT",    "Cluster"};

// Each name with the comma that may follow it; only the first of each.
void addLinkRange(QList<LookupController::TextRange> &ranges, const QString &text, const QString &name)
{
    // Letter case is ignored, so "lotw" typed by hand matches too. In "LoTW, eQSL_AG" the name
    // "LoTW" starts at 0 and a comma follows, giving start 0 and length 5; "eQSL_AG" starts at 6
    // without a comma, giving length 7.
    const qsizetype start = text.indexOf(name, 0, Qt::CaseInsensitive);
    if (start < 0)
        return;
    // Both searches start at the beginning of the text, so they agree only when the comma directly
    // follows the first occurrence. A comma after a later occurrence gives a different position,
    // and no comma gives -1, which cannot equal a start that is 0 or more.
    const bool comma = text.indexOf(name + QLatin1Char(','), 0, Qt::CaseInsensitive) == start;
    ranges.append({start, name.size() + (comma ? 1 : 0)});
}

} // namespace

// One missing value is enough for true, and the checks stop at the first one found. The texts, the
// position and the entity number are only tested for being filled in, not for being plausible.
bool LookupController::incompleteQSO(const QSOObject &qso)
{
    using TextField = QSOObject::TextField;
    for (const TextField field :
         {TextField::first_name, TextField::last_name, TextField::street, TextField::city, TextField::zip,
          TextField::state, TextField::county, TextField::postal_country, TextField::cq_zone, TextField::itu,
          TextField::iota, TextField::sota, TextField::grid}) {
        if (qso.text(field).isEmpty())
            return true;
    }
    // Zero stands for "not known" here, and each coordinate is tested on its own, so a latitude of
    // 0.0 with a good longitude still counts as incomplete.
    if (qso.latitude() == 0.0 || qso.longitude() == 0.0 || qso.dxcc_id() == 0)
        return true;
    for (const TextField field : {TextField::dxcc_country, TextField::email, TextField::url, TextField::qsl_via,
                                  TextField::comments, TextField::band_rx, TextField::band_tx}) {
        if (qso.text(field).isEmpty())
            return true;
    }
    return false;
}

// A name in the text is marked only when the matching flag is on, so the text alone never makes a
// link. The ranges come in the order LoTW, then eQSL_AG, whatever their order in the text, and the
// list is empty when nothing matches.
QList<LookupController::TextRange> LookupController::qslViaLinkRanges(const QString &text, bool lotwUser,
                                                                      bool eqslAgMember)
{
    QList<TextRange> ranges;
    if (lotwUser)
        addLinkRange(ranges, text, QStringLiteral("LoTW"));
    if (eqslAgMember)
        addLinkRange(ranges, text, QStringLiteral("eQSL_AG"));
    return ranges;
}

void LookupController::display_qsl_via_attributes()
{
    const QString call = text(EntryField::callSignTextField);
    const QString via = text(EntryField::qslviaTextField);
    LookupCompletionHost *host = m_services.completion;
    if (call.isEmpty() || via.isEmpty() || !host)
        return;
    // The signal goes out even when no range was found; the empty list tells the receiver that
    // nothing in the present text is to be coloured.
    emit qslViaColoured(qslViaLinkRanges(via, host->doesLotw(call), host->isEqslAg(call)),
                        m_services.host->linksColor());
}

QString LookupController::positionSourceLabel(int code)
{
    // The table starts at index 0 while the codes start at 1, hence the shift below. Code 8 gives
    // "Grid", 14 gives "SOTA" and 15 gives "POTA"; 0 and 18 both give "None". A new label must be
    // added at the end, or the existing codes change their meaning.
    if (code < 1 || code > int(std::size(positionSourceLabels)))
        return QStringLiteral("None");
    return QLatin1String(positionSourceLabels[code - 1]);
}

void LookupController::displaySpotOnScreen(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!spot)
        return;
    // The spot's zone only fills a gap: a zone already in the contact record is kept. It is done
    // before the copy is taken and queued, so the display job finds the record already filled.
    if (spot->spot_qso && !spot->cq_zone.isEmpty() && spot->spot_qso->cq_zone().isEmpty())
        spot->spot_qso->setCq_zone(spot->cq_zone);
    // The screen works on its own copy: the caller, or the spot store the
    // spot goes to, may go on writing the original.
    screenSpot(std::make_shared<DXSpotObject>(*spot));
}

// The work is done in two stages: the log is read on the screen queue, then the panel is filled on
// the main queue. The results travel between them by value in the status, so the stages do not
// share a half-filled one.
void LookupController::screenSpot(const std::shared_ptr<DXSpotObject> &shown)
{
    if (!m_resources)
        return;
    // The weak pointer expires when m_alive is released. Each queued step tests it before it uses
    // the controller, because a step may run long after it was queued.
    std::weak_ptr<int> alive = m_alive;
    QSODataSource *log = m_services.qsoDataSource;
    m_resources->queue(LookupQueue::lookup_screen)->async([this, alive, log, shown] {
        if (alive.expired())
            return;
        // A closed log has nothing to say; the station is shown at once.
        const bool logOpen = log && log->dataBaseOpen();
        // A spot already marked as processed is not sent through the log a second time. The call
        // gets the copy, so whatever it fills in does not reach the caller's spot.
        if (logOpen && !shown->processedSync)
            log->processSpotBandMapsAndStatusBlock(shown.get());
        // With a closed log or a spot without a record, the status keeps its initial values and
        // the station is still shown.
        StationStatus status;
        const QSORecord record = shown->spot_qso;
        if (logOpen && record) {
            // The addresses are matched by their position in the list, not by name. Their order
            // must stay the one getQSOConfirmations expects, or a result lands in the wrong
            // member.
            log->getQSOConfirmations(record.get(), false, false,
                                     {&status.call, &status.dxcc, &status.cqzone, &status.state, &status.iota,
                                      &status.sota, &status.pota, &status.wwff, &status.itu, &status.grid,
                                      &status.mode, &status.band, &status.duplicateQSO, &status.workedQSO});
            // Counted here, so the main thread never waits for the log's sets.
            const QString baseCall = shown->baseCall;
            log->readIndexSets([&](const LogIndexSets &sets) {
                status.baseCallEntries = sets.baseCallSignCount.value(baseCall);
            });
        }
        DispatchQueue::main()->async([this, alive, shown, record, status] {
            if (alive.expired())
                return;
            // The panel is filled before the signal below is emitted, so whoever receives
            // spotReadyForDisplay finds the station already on it.
            StationDisplay(*this, stationDisplayHost(), *m_services.settings, m_services.completion)
                .show(*shown, record, status);
            emit spotReadyForDisplay(shown, record, status);
        });
    });
}

void LookupController::setStationDisplayHost(StationDisplayHost *host)
{
    m_displayHost = host;
}

StationDisplayHost &LookupController::stationDisplayHost() const
{
    // Callers get a reference and need no null test: as long as no display host is set, the absent
    // host takes the calls.
    return m_displayHost ? *m_displayHost : *m_absentDisplayHost;
}

// The field's enum value is the index into m_styles, so the array needs an entry for each field
// that is passed in. As in the tool tip and bold-italic setters below, an unchanged value sends no
// signal, which spares the listeners needless updates.
void LookupController::setFieldColour(EntryField field, const QColor &colour)
{
    FieldStyle &style = m_styles[size_t(field)];
    if (style.colour == colour)
        return;
    style.colour = colour;
    emit fieldStyleChanged(field);
}

void LookupController::setFieldToolTip(EntryField field, const QString &toolTip)
{
    FieldStyle &style = m_styles[size_t(field)];
    if (style.toolTip == toolTip)
        return;
    style.toolTip = toolTip;
    emit fieldStyleChanged(field);
}

void LookupController::setFieldBoldItalic(EntryField field, bool on)
{
    FieldStyle &style = m_styles[size_t(field)];
    if (style.boldItalic == on)
        return;
    style.boldItalic = on;
    emit fieldStyleChanged(field);
}

// Unlike the style setters, this one has no test for an equal text: setting the same status twice
// sends the signal twice.
void LookupController::setMainStatus(const QString &text)
{
    m_mainStatus = text;
    emit mainStatusChanged(text);
}

void LookupController::setDupToolTip(const QString &text)
{
    if (m_dupToolTip == text)
        return;
    m_dupToolTip = text;
    emit dupToolTipChanged(text);
}

// Grid, park and summit edits end here, each with its position-source code: 8, 15 or 14. The
// StationDisplay is built for this one call and keeps nothing afterwards.
void LookupController::updateDisplayLat(double latitude, double longitude, const QString &grid, int locator)
{
    StationDisplay(*this, stationDisplayHost(), *m_services.settings, m_services.completion)
        .updateDisplayLat(latitude, longitude, grid, locator);
}

// The order is: complete the spot, queue its position for the log, store the spot, queue the
// sound, show the copy and last turn the antenna. completeOnLookupQueue runs this on a background
// queue, so the position and the sound are sent to the main queue instead of being handled here.
void LookupController::completeDisplayAndStoreSpot(const std::shared_ptr<DXSpotObject> &spot)
{
    LookupCompletionHost *host = m_services.completion;
    if (!spot || !host)
        return;
    if (spot->combinedCallsign.isEmpty()) {
        debugLog(QStringLiteral("completeDisplayAndStoreSpot: a spot without a call is neither stored nor shown"));
        return;
    }
    // The record is read without a null test further down, so a spot that comes without one gets a
    // new record that carries its call.
    if (!spot->spot_qso) {
        spot->spot_qso = std::make_shared<QSOObject>();
        spot->spot_qso->setCall(spot->combinedCallsign);
    }
    const bool shown =
        LookupSpotCompletion(*this, *host, m_services.qsoDataSource, *m_services.settings).complete(*spot);
    // A false answer from the completion ends the work: the spot is not stored or displayed, no
    // sound is played and the antenna stays where it is.
    if (!shown)
        return;
    const QSORecord record = spot->spot_qso;
    // The coordinates are taken out as plain numbers now, so the step on the main queue does not
    // have to read the record while this thread goes on using it.
    const double latitude = record->latitude();
    const double longitude = record->longitude();
    std::weak_ptr<int> alive = m_alive;
    DispatchQueue::main()->async([this, alive, latitude, longitude] {
        if (!alive.expired())
            setPositionToLog(latitude, longitude);
    });

    // From here the spot store owns the spot; the display and the antenna
    // read a copy taken before it.
    auto copy = std::make_shared<DXSpotObject>(*spot);
    // The copy above must be taken before this call, because the original may change as soon as
    // the store has it.
    host->addSpotToList(spot, false);
    EntryPanelSettings *settings = m_services.settings;
    LookupControllerHost *panelHost = m_services.host;
    // The switch is read when the step runs, not when it is queued, so the operator's latest
    // choice counts. The alive test comes first, since it guards the use of both pointers.
    DispatchQueue::main()->async([alive, settings, panelHost] {
        if (!alive.expired() && settings->isOn(EntryPanelSettings::Switch::soundsButton))
            panelHost->playLookupSound();
    });
    // This is the same gap filling as in displaySpotOnScreen. It is repeated because this path
    // already has its own copy and goes straight to screenSpot.
    if (!copy->cq_zone.isEmpty() && record->cq_zone().isEmpty())
        record->setCq_zone(copy->cq_zone);
    screenSpot(copy);
    // Only a real position turns the antenna (not 0,0, nor one out of range).
    if (copy->origin == DXSpotObject::OriginLookup && SpotQuickGeolocation::usablePosition(copy->latitude, copy->longitude))
        host->autoRotateToLatitude(copy->latitude, copy->longitude, copy->band);
}

// This is the way in for callers that must not wait for the completion. The shared pointer in the
// step keeps the spot alive until its turn comes; without resources there is no queue and nothing
// happens.
void LookupController::completeOnLookupQueue(const std::shared_ptr<DXSpotObject> &spot)
{
    if (!m_resources)
        return;
    std::weak_ptr<int> alive = m_alive;
    m_resources->queue(LookupQueue::lookup_lookup)->async([this, alive, spot] {
        if (!alive.expired())
            completeDisplayAndStoreSpot(spot);
    });
}

void LookupController::showLocalTime(const QString &text)
{
    // Called from another thread, the method queues itself on the main queue and returns, so the
    // member is written and the signal sent on the main thread alone. The text then appears a
    // little later than the call.
    if (!DispatchQueue::isMainThread()) {
        std::weak_ptr<int> alive = m_alive;
        DispatchQueue::main()->async([this, alive, text] {
            if (!alive.expired())
                showLocalTime(text);
        });
        return;
    }
    m_localTime = text;
    emit localTimeChanged(text);
}

QString LookupController::localTimeText(const QDateTime &start, const QTimeZone &zone, bool estimated)
{
    // A contact without a start has no moment to show.
    if (!start.isValid() || !zone.isValid())
        return QString();
    const QDateTime there = start.toTimeZone(zone);
    // The offset is asked for at the contact's own moment, so summer time counts as it was on that
    // date and not as it is today.
    const int offsetMinutes = zone.offsetFromUtc(start) / 60;
    // The sign is taken off before the split into hours and minutes, so it is written only once.
    // An offset of -210 minutes gives 210 / 60 = 3 and 210 % 60 = 30, shown as "-0330"; 330
    // minutes gives "+0530".
    const int magnitude = std::abs(offsetMinutes);
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps AM and PM in English whatever the system's language. A contact at 14:05
    // local time in a zone 330 minutes east reads "2:05 PM +0530".
    QString text = QLocale::c().toString(there.time(), QStringLiteral("h:mm AP")) + QLatin1Char(' ') + offset;
    // A closing dot is the only mark that tells an estimated zone from a known one.
    if (estimated)
        text += QLatin1Char('.');
    return text;
}

// The logged contact is dressed up as a spot so that it takes the same display path as a looked-up
// station. Its local time is found separately, first from the cached placemark and otherwise from
// the geocoder, and is shown behind the station.
void LookupController::displayQSO(const QSORecord &qso)
{
    if (!qso)
        return;
    clearLogFields();
    showLocalTime(QString());
    LookupCompletionHost *host = m_services.completion;

    auto spot = std::make_shared<DXSpotObject>();
    spot->spot_qso = qso;
    // The call is loaded before the other members are set, so where both write the same member the
    // contact's own value is the one that stays.
    spot->loadSpotWithCall(qso->call());
    spot->dxcc_country = qso->dxcc_country();
    spot->dxcc_id = qso->dxcc_id();
    spot->city = qso->city();
    spot->latitude = qso->latitude();
    spot->longitude = qso->longitude();
    spot->grid = qso->grid();
    // In the table of position sources, 9 is the label "Log G".
    spot->locator = 9;
    spot->megahertz = qso->rx_frequency();
    spot->band = qso->band_rx();
    // A negative answer is raised to 0 before the cast, since -1 would turn into 4294967295 as an
    // unsigned number. The two mode numbers below are guarded in the same way.
    spot->band_numeric = quint32(qMax(0, bandToInteger(spot->band)));
    spot->mode = qso->mode();
    spot->native_numeric_mode = host ? quint32(qMax(0, host->modeStringToNum(spot->mode))) : 0;
    spot->mode_type = quint32(qMax(0, mappedModeType(spot->mode)));
    spot->dxde = QStringLiteral("Log");
    spot->origin = DXSpotObject::OriginLoggedContact;
    spot->lotw = host && host->doesLotw(spot->combinedCallsign);
    spot->eqsl_ag = host && host->isEqslAg(spot->combinedCallsign);
    spot->timestamp = qso->qso_start();

    setPositionToLog(qso->latitude(), qso->longitude());
    m_qrzCdImagePath.clear();
    // This must come before the local time steps: they queue behind the display, and the serial
    // screen queue keeps the order in which they were added. It also takes a copy, so the original
    // can go to the spot list at the end.
    displaySpotOnScreen(spot);

    const QString call = qso->call();
    const QDateTime start = qso->qso_start();
    const QString cachePath = host ? host->fullApplePlaceMarkPath(call) : QString();
    std::optional<Placemark> cached;
    // The file is read only when it is there and younger than the limit; otherwise the optional
    // stays empty and the geocoder is asked.
    if (host && !host->cacheFileMissingOrOld(cachePath, placemarkCacheDays))
        cached = Placemark::readFile(cachePath);
    const QTimeZone cachedZone = cached ? QTimeZone(cached->timeZone.toUtf8()) : QTimeZone();
    // A cached file whose zone is empty or unknown to Qt does not end the search; the geocoder
    // branch is then tried as if there were no file.
    if (cached && !cached->timeZone.isEmpty() && cachedZone.isValid()) {
        const QString text = localTimeText(start, cachedZone, false);
        afterStationDisplay([this, text] { showLocalTime(text); });
    } else if (qso->latitude() != 0.0 && qso->longitude() != 0.0 && m_services.geoCoder
               && SpotQuickGeolocation::usablePosition(qso->latitude(), qso->longitude())) {
        std::weak_ptr<int> alive = m_alive;
        const double longitude = qso->longitude();
        // The callback holds copies of the call, start, longitude and path, so it does not need
        // the contact record when the answer arrives. Its first test is whether the controller
        // still lives.
        m_services.geoCoder->reverseGeocodeLocation(
            qso->latitude(), longitude, [this, alive, call, start, longitude, cachePath](const GeoCoderAnswer &answer) {
                if (!alive.expired())
                    afterStationDisplay([this, call, start, longitude, cachePath, answer] {
                        showPlacemarkTime(call, start, longitude, cachePath, answer);
                    });
            });
    }
    if (host)
        host->addSpotToList(spot, true);
}

// The display's two stages go through the serial screen queue and then the
// main queue, and its panel stage shows "..." before the station's time is
// known. A geocoder without a service answers at once, and a cached place
// mark is read at once: either would be overwritten by that placeholder
// unless it takes the same road behind the display.
void LookupController::afterStationDisplay(std::function<void()> step)
{
    // Without resources screenSpot queues nothing, so there is no display to wait for and the step
    // can run at once.
    if (!m_resources) {
        step();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    // Both hops are needed. The display adds its panel stage to the main queue only when its
    // screen job runs, so a step sent straight to the main queue could get there first. Passing
    // through the screen queue puts it behind that job, and then behind the panel stage.
    m_resources->queue(LookupQueue::lookup_screen)->async([alive, step = std::move(step)] {
        if (alive.expired())
            return;
        DispatchQueue::main()->async([alive, step] {
            if (!alive.expired())
                step();
        });
    });
}

// There are three outcomes: an error leaves the time field as it is, a valid zone gives the exact
// time, and an answer without a usable zone gives an estimate from the longitude.
void LookupController::showPlacemarkTime(const QString &call, const QDateTime &start, double longitude,
                                         const QString &cachePath, const GeoCoderAnswer &answer)
{
    if (!answer.error.isEmpty()) {
        debugLog(QStringLiteral("displayQSO:call:[%1] error:[%2]").arg(call, answer.error));
        return;
    }
    if (!answer.placemarks.isEmpty() && !answer.placemarks.first().timeZone.isEmpty()) {
        const Placemark &placemark = answer.placemarks.first();
        const QTimeZone zone(placemark.timeZone.toUtf8());
        if (zone.isValid()) {
            // Only a placemark with a valid zone is written, so the next display of this call can
            // do without a request. A failed write is logged but does not keep the time from being
            // shown.
            if (!placemark.writeFile(cachePath))
                debugLog(QStringLiteral("displayQSO:call:[%1] placemark not cached:[%2]").arg(call, cachePath));
            showLocalTime(localTimeText(start, zone, false));
            return;
        }
    }
    // Whole hours east of UTC from the longitude alone, cut toward zero.
    const int hours = int(std::trunc(longitude / 15.0));
    // Longitude -74 gives -4.93, cut to -4 hours or -14400 seconds, shown as "-0400."; longitude
    // 139.7 gives 9.31, so 9 hours and "+0900.". The last argument adds the dot, as borders and
    // summer time are not considered.
    showLocalTime(localTimeText(start, QTimeZone(hours * 3600), true));
}

// The fields are filled directly from the record during the call, without queues, log status or an
// entry in the spot list. displayQSO is the way that includes those.
void LookupController::displayQSOImmediate(const QSOObject &qso)
{
    clearLogFields();
    showLocalTime(QString());
    // The default number format drops trailing zeros, so a power of 100.0 is shown as "100" and
    // 0.5 stays "0.5".
    const auto number = [](double value) { return QString::number(value); };
    setText(EntryField::callSignTextField, qso.call());
    setText(EntryField::dxccTextField, qso.dxcc_country());
    setText(EntryField::dxccNumericTextField, QString::number(qso.dxcc_id()));
    setText(EntryField::powTextField, number(qso.power()));
    // The formatter gives the grouped form the MHz fields use. If it has no text for the value,
    // the field is left empty; the plain number serves only when there are no resources.
    setText(EntryField::megahertzTextField,
            m_resources ? m_resources->megahertzFormatter().stringForMegahertz(qso.rx_frequency()).value_or(QString())
                        : number(qso.rx_frequency()));
    setText(EntryField::bandTextField, qso.band_rx());
    setText(EntryField::modeTextField, qso.mode());
    setText(EntryField::qslviaTextField, qso.qsl_via());
    setText(EntryField::urlTextField, qso.url());
    // An invalid start or end is skipped, and the field stays empty because it was cleared at the
    // top.
    if (qso.qso_start().isValid())
        setText(EntryField::utcTextField, DateTimeHelpers::adifDateSeconds(qso.qso_start()));
    if (qso.qso_done().isValid())
        setText(EntryField::utcEndTextField, DateTimeHelpers::adifDateSeconds(qso.qso_done()));
    // The rest needs no conversion, so each field is simply paired with its value. The postal
    // state is the odd one: it comes from ext_val_3, while the state field has its own value in
    // the record.
    const std::pair<EntryField, QString> texts[] = {
        {EntryField::rstsTextField, qso.rst_sent()},      {EntryField::rstrTextField, qso.rst_received()},
        {EntryField::emailTextField, qso.email()},        {EntryField::firstNameTextField, qso.first_name()},
        {EntryField::lastNameTextField, qso.last_name()}, {EntryField::streetTextField, qso.street()},
        {EntryField::cityTextField, qso.city()},          {EntryField::zipTextField, qso.zip()},
        {EntryField::cqTextField, qso.cq_zone()},         {EntryField::ituTextField, qso.itu()},
        {EntryField::iotaTextField, qso.iota()},          {EntryField::skccTextField, qso.skcc()},
        {EntryField::sotaTextField, qso.sota()},          {EntryField::potaTextField, qso.pota()},
        {EntryField::wwffTextField, qso.wwff()},          {EntryField::tenTenTextField, qso.ten_ten()},
        {EntryField::gridTextField, qso.grid()},          {EntryField::stateTextField, qso.state()},
        {EntryField::postalStateTextField, qso.ext_val_3()}, {EntryField::countyTextField, qso.county()},
        {EntryField::countryTextField, qso.postal_country()}, {EntryField::notesTextField, qso.comments()},
    };
    for (const auto &[field, value] : texts)
        setText(field, value);
}
