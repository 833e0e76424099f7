/*
 * Turns forwarded cluster lines and spot dictionaries into spots and hands them to the cluster
 * intake. A line is checked on the caller's thread, parsed on the external queue, then validated
 * on the worked-spot queue. A dictionary is checked and read in full on the caller's thread, and
 * only the finished spot goes to the worked-spot queue. Both paths end with validating, counting
 * and queueing the spot and showing a status text on the main thread. Work on the two queues holds
 * a plain pointer to this object and relies on the destructor's draining, while work for the main
 * thread holds a weak pointer.
 */
#include "spots/cluster/ExternalSpotIntake.h"

#include "core/DateTimeHelpers.h"
#include "core/GridSquare.h"
#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "records/QSOObject.h"
#include "spots/cluster/ClusterIntakeHost.h"
#include "spots/cluster/ClusterSpotIntake.h"
#include "spots/cluster/ExternalSpotDictionary.h"
#include "spots/intake/QBClusterParser.h"

namespace {

const QLatin1String spotLineStart("DX de ");
constexpr int phoneModeType = 2;
// The default split a comment's "UP" means, relative, in MHz.
constexpr double rstModeSplitMhz = 0.001;
// That is 5 kHz, against 1 kHz for RST modes; takeComments picks one by the spot's mode.
constexpr double phoneSplitMhz = 0.005;
// takeGrid writes one of these three codes into a spot that has a grid, to record where the place
// came from.
constexpr qint16 locatorPota = 15;
constexpr qint16 locatorWsjt = 16;
constexpr qint16 locatorCluster = 17;

// An empty mode is not an RST mode, so a spot whose mode stayed unknown gets the wider phone
// split.
bool isRSTMode(const QString &mode) { return !mode.isEmpty() && mappedModeType(mode) != phoneModeType; }

void removeEveryDxsTag(QString &comments)
{
    // The tag must open the text for anything to be removed, but then every occurrence goes:
    // "dxs:a dxs:b" becomes "a b".
    if (comments.startsWith(QLatin1String("dxs:")))
        comments.remove(QStringLiteral("dxs:"));
}

} // namespace

// The parser and the intake are held by reference and must outlive this object, whose destructor
// still uses the intake's queue. m_alive is the one lasting owner of the pointer that main-thread
// steps look up through weak copies.
ExternalSpotIntake::ExternalSpotIntake(const QBClusterParser &parser, ClusterSpotIntake &intake,
                                       std::shared_ptr<DispatchQueue> externalQueue, Outputs outputs)
    : m_parser(parser)
    , m_intake(intake)
    , m_externalQueue(std::move(externalQueue))
    , m_outputs(std::move(outputs))
    , m_alive(std::make_shared<ExternalSpotIntake *>(this))
{
}

ExternalSpotIntake::~ExternalSpotIntake()
{
    // Lines still queued reach into this object; later steps on the
    // worked-spot and main queues find it gone.
    m_externalQueue->drain();
    // This queue comes second because parseLine, running on the external queue, posts to it.
    // Drained the other way round, a late line could still add a step that uses this object.
    m_intake.workedSpotQueue()->drain();
    m_alive.reset();
}

void ExternalSpotIntake::showStatus(const QString &text)
{
    // The step may run after this object is gone, so it captures a weak pointer and a copy of the
    // text, not this. An unset showStatus output is skipped.
    DispatchQueue::main()->async([alive = std::weak_ptr<ExternalSpotIntake *>(m_alive), text] {
        if (const auto self = alive.lock(); self && (*self)->m_outputs.showStatus)
            (*self)->m_outputs.showStatus(text);
    });
}

// ---- Cluster lines ----

void ExternalSpotIntake::processExternalClusterLine(const QVariantMap &lineDictionary)
{
    const QVariant value = lineDictionary.value(QStringLiteral("line"));
    // A dictionary without a "line" key is dropped without a log entry.
    if (!value.isValid())
        return;
    const QString line = value.metaType().id() == QMetaType::QString ? value.toString() : QString();
    if (!m_intake.started()) {
        debugLog(QStringLiteral("processExternalClusterLine:parser not started yet can't process:[%1]").arg(line));
        return;
    }
    if (m_intake.host().shuttingDown()) {
        debugLog(QStringLiteral("processExternalClusterLine:parser no longer running:[%1]").arg(line));
        return;
    }
    // A value that is no text counts as an empty line.
    if (line.isEmpty() || line.size() > longestLine) {
        debugLog(QStringLiteral("processExternalClusterLine:invalid clusterLine length %1 characters").arg(line.size()));
        return;
    }
    // The source is settled here, so nodeCallForHost runs on the caller's thread and not on the
    // external queue.
    const QString source = lineSource(lineDictionary);
    m_externalQueue->async([this, line, source] { parseLine(line, source); });
}

// A missing source becomes "external". A source that nodeCallForHost recognises as a host is
// replaced by that node's call; otherwise it is kept as given, even when empty.
QString ExternalSpotIntake::lineSource(const QVariantMap &lineDictionary) const
{
    const QVariant value = lineDictionary.value(QStringLiteral("source"));
    if (!value.isValid())
        return QStringLiteral("external");
    const QString source = value.toString();
    if (!source.isEmpty() && m_outputs.nodeCallForHost) {
        const QString nodeCall = m_outputs.nodeCallForHost(source);
        if (!nodeCall.isEmpty())
            return nodeCall;
    }
    return source;
}

void ExternalSpotIntake::parseLine(const QString &line, const QString &source)
{
    // The upper length limit was already applied before queueing; this is the lower one, set by
    // the parser.
    if (line.size() < QBClusterParser::minimumLineLength) {
        debugLog(QStringLiteral("processExternalClusterLine:clusterLine shorter than %1 characters [%2]")
                     .arg(QBClusterParser::minimumLineLength)
                     .arg(line));
        return;
    }
    // Case is ignored, so "dx de " passes as well, but nothing may stand before it, not even a
    // space.
    if (!line.startsWith(spotLineStart, Qt::CaseInsensitive)) {
        debugLog(QStringLiteral("processExternalClusterLine:clusterLine missing \"DX de\""));
        return;
    }
    const std::shared_ptr<DXSpotObject> spot = m_parser.parseLine(line, DXSpotObject::OriginExternal);
    if (!spot) {
        debugLog(QStringLiteral("processExternalClusterLine:parse failed:[%1]").arg(line));
        return;
    }
    // Validation, counting and queueing belong to the worked-spot queue, so the parsed spot moves
    // there with its own copies of the line and source.
    m_intake.workedSpotQueue()->async([this, spot, line, source] { takeLineSpot(spot, line, source); });
}

void ExternalSpotIntake::takeLineSpot(const std::shared_ptr<DXSpotObject> &spot, const QString &line,
                                      const QString &source)
{
    if (!m_intake.validateAndFillInSpot(*spot)) {
        debugLog(QStringLiteral("processExternalClusterLine:validateAndFillInSpot failed: dxSpot:[%1]")
                     .arg(spot->combinedCallsign));
        return;
    }
    // The resolved source is set once the spot has passed validation, replacing whatever the
    // parser left there.
    spot->source = source;
    m_intake.countValidatedSpot(*spot);
    m_intake.queueSpot(spot);
    showStatus(line);
}

// ---- Spot dictionaries ----

void ExternalSpotIntake::processExternalClusterSpot(const QVariantMap &values)
{
    // This object refers to the caller's map and ends with this call. Everything the queued step
    // needs is therefore read out below and captured by value.
    const ExternalSpotDictionary dictionary(values);
    if (refusedDictionary(values, dictionary))
        return;
    const std::shared_ptr<DXSpotObject> spot = spotFromDictionary(dictionary);
    if (!spot)
        return;
    const QString message = dictionary.text("message").value_or(QString());
    const bool lookup = dictionary.flag("lookup").value_or(false);
    const QString description = dictionary.description();
    m_intake.workedSpotQueue()->async(
        [this, spot, message, lookup, description] { takeDictionarySpot(spot, message, lookup, description); });
}

// Returns true when the dictionary must not be used, after logging why. A false result is what
// allows spotFromDictionary to read the call and frequency without testing them.
bool ExternalSpotIntake::refusedDictionary(const QVariantMap &values, const ExternalSpotDictionary &dictionary) const
{
    const QString call = values.value(QStringLiteral("combinedCallsign")).toString();
    if (!m_intake.started()) {
        debugLog(QStringLiteral("processExternalClusterSpot:parser not started yet can't process spot:[%1]").arg(call));
        return true;
    }
    if (m_intake.host().shuttingDown()) {
        debugLog(QStringLiteral("processExternalClusterSpot:parser no longer running:[%1]").arg(call));
        return true;
    }
    // One value of the wrong type refuses the whole dictionary, even under an optional key such as
    // "snr".
    if (!dictionary.contains("combinedCallsign") || !dictionary.contains("megahertz") || !dictionary.wellTyped()) {
        debugLog(QStringLiteral("processExternalClusterSpot:insufficient spot info:[%1]").arg(dictionary.description()));
        return true;
    }
    return false;
}

// Builds the spot in an order its steps depend on: origin and park before the grid, since takeGrid
// reads both for the locator, the spotter before the mode, and the mode and band before the
// comments. Returns null for an invalid call or too low a frequency.
std::shared_ptr<DXSpotObject> ExternalSpotIntake::spotFromDictionary(const ExternalSpotDictionary &dictionary) const
{
    ClusterIntakeHost &host = m_intake.host();
    // Dereferencing is valid because refusedDictionary has already found both keys present and of
    // the right type.
    const QString call = *dictionary.text("combinedCallsign");
    const double megahertz = *dictionary.number("megahertz");
    const bool wsjt = dictionary.flag("wsjt_spot").value_or(false);
    const QString source = dictionary.text("source").value_or(QStringLiteral("externalclusterspot"));
    if (!host.validDXCCCallSign(call)) {
        debugLog(QStringLiteral("processExternalClusterSpot:invalid call sign:[%1] source:[%2]").arg(call, source));
        return nullptr;
    }
    if (megahertz < lowestMegahertz) {
        debugLog(QStringLiteral("processExternalClusterSpot:%1 kSpotKeyMHz is %2  source:[%3]")
                     .arg(call, QString::number(megahertz, 'g', 6), source));
        return nullptr;
    }
    auto spot = std::make_shared<DXSpotObject>();
    DXSpotObject &s = *spot;
    s.loadSpotWithCall(call);
    s.megahertz = megahertz;
    // The value is clamped before the cast because converting an out-of-range double to an integer
    // is undefined in C++. So -50 gives 0, and 1500.7 is cut to 1500.
    s.delta_hz = quint32(qBound(0.0, dictionary.number("deltahz").value_or(0.0), 4294967295.0));
    s.origin = wsjt ? DXSpotObject::OriginWSJTX : DXSpotObject::OriginExternal;
    s.source = source;
    // A spot without a timestamp counts as heard now.
    s.timestamp = dictionary.date("timestamp").value_or(Clock::nowUtc());
    if (const std::optional<QString> spotter = dictionary.text("dxde_call")) {
        s.dxde = *spotter;
        // A "-#" in the spotter's call marks a skimmer. takeModeAndBand then also fills
        // skimmer_mode, and takeComments skips the split search.
        s.dxde_skimmer = spotter->contains(QLatin1String("-#"));
    }
    if (const std::optional<double> snr = dictionary.number("snr"))
        s.snr = qint32(qBound(-2147483648.0, *snr, 2147483647.0));
    if (const std::optional<QString> park = dictionary.text("pota_ref"))
        takePark(s, *park);
    takeGrid(spot, dictionary);
    takeSpotterPlace(s, dictionary);
    if (const std::optional<QByteArray> reply = dictionary.data("reply"))
        s.reply = *reply;
    takeModeAndBand(s, dictionary);
    if (const std::optional<QString> comments = dictionary.text("comments"))
        takeComments(s, *comments);
    return spot;
}

void ExternalSpotIntake::takePark(DXSpotObject &spot, const QString &reference) const
{
    // The reference is kept even when the host knows no such park; only the state and the name
    // depend on the lookup.
    spot.pota = reference;
    ClusterIntakeHost &host = m_intake.host();
    const ParkPtr park = host.getPark(reference);
    if (!park)
        return;
    const QString state = park->state().value_or(QString());
    if (!state.isEmpty())
        spot.state = state;
    if (host.includeSigNames())
        spot.addSpotNote(park->name);
}

void ExternalSpotIntake::takeGrid(const std::shared_ptr<DXSpotObject> &spot,
                                  const ExternalSpotDictionary &dictionary) const
{
    DXSpotObject &s = *spot;
    const std::optional<QString> grid = dictionary.text("grid");
    if (!grid)
        m_intake.host().fastGeoLocateSpot(spot);
    else if (!grid->isEmpty())
        takeGivenGrid(s, *grid); // an empty grid says there is none: no geolocation either
    // A valid position wins over a given or geolocated grid, and the grid is worked out again from
    // it so that the two agree.
    if (const auto position = dictionary.position("latitude", "longitude")) {
        s.latitude = position->latitude;
        s.longitude = position->longitude;
        s.grid = LatLon2Grid(position->latitude, position->longitude);
    }
    // Without a grid the locator is left untouched. A park outranks the origin: a WSJT-X spot gets
    // 16, but 15 if it also names a park.
    if (!s.grid.isEmpty()) {
        s.locator = s.origin == DXSpotObject::OriginWSJTX ? locatorWsjt : locatorCluster;
        if (!s.pota.isEmpty())
            s.locator = locatorPota;
    }
}

void ExternalSpotIntake::takeGivenGrid(DXSpotObject &s, const QString &grid) const
{
    // A refused grid leaves the spot as it was, and a position in the dictionary can still supply
    // one afterwards.
    if (!validateAnyGrid(grid) || GridSquare::zeroGrid(grid)) {
        debugLog(QStringLiteral("processExternalClusterSpot:%1 invalid grid:[%2]")
                     .arg(StringToolkit::padTo(s.combinedCallsign, 8), grid));
        return;
    }
    QSOObject &qso = s.spotQSO();
    s.grid = grid;
    qso.setGrid(grid);
    double latitude = 0.0;
    double longitude = 0.0;
    // Grid2LatLon takes the longitude first. Upper case is used for the conversion only; the spot
    // keeps the grid as it was written.
    if (Grid2LatLon(grid.toUpper(), &longitude, &latitude)) {
        s.latitude = latitude;
        s.longitude = longitude;
        qso.setLatitude(latitude);
        qso.setLongitude(longitude);
    }
}

void ExternalSpotIntake::takeSpotterPlace(DXSpotObject &s, const ExternalSpotDictionary &dictionary) const
{
    const QString grid = dictionary.text("dxde_grid").value_or(QString());
    if (!grid.isEmpty() && validateAnyGrid(grid)) {
        ClusterIntakeHost &host = m_intake.host();
        s.reportingGrid = grid;
        // When the spotter's grid is our own, the station's coordinates from the host are used
        // instead of ones worked out from the grid square.
        const QString ownGrid = host.stationGridSquare();
        if (!ownGrid.isEmpty() && grid.compare(ownGrid, Qt::CaseInsensitive) == 0) {
            s.reportingLatitude = host.stationLatitude();
            s.reportingLongitude = host.stationLongitude();
        }
        else {
            double latitude = 0.0;
            double longitude = 0.0;
            if (Grid2LatLon(grid.toUpper(), &longitude, &latitude)) {
                s.reportingLatitude = latitude;
                s.reportingLongitude = longitude;
            }
        }
    }
    // Coordinates given outright replace those found from the grid, and the reporting grid is
    // rebuilt to match them.
    if (const auto position = dictionary.position("de_latitude", "de_longitude")) {
        s.reportingLatitude = position->latitude;
        s.reportingLongitude = position->longitude;
        s.reportingGrid = LatLon2Grid(s.reportingLatitude, s.reportingLongitude);
    }
}

void ExternalSpotIntake::takeModeAndBand(DXSpotObject &s, const ExternalSpotDictionary &dictionary) const
{
    ClusterIntakeHost &host = m_intake.host();
    if (const std::optional<QString> mode = dictionary.text("mode")) {
        s.mode = *mode;
        if (s.dxde_skimmer)
            s.skimmer_mode = *mode;
        s.mode_type = quint32(mappedModeType(*mode));
        s.native_numeric_mode = quint32(host.modeStringToNum(*mode));
    }
    // The dictionary has no band key, so the frequency normally supplies the band even when a mode
    // was given. Only empty fields are filled, so a given mode is not overwritten.
    if (s.band.isEmpty() || s.mode.isEmpty()) {
        QString band;
        QString mode;
        host.frequencyToBandAndMode(s.megahertz, &band, &mode);
        if (s.band.isEmpty())
            s.band = band;
        // A mode given as empty text also lands here. Both numeric forms are set again so that
        // they match the mode taken from the frequency.
        if (s.mode.isEmpty()) {
            s.mode = mode;
            s.native_numeric_mode = quint32(host.modeStringToNum(mode));
            s.mode_type = quint32(mappedModeType(mode));
        }
    }
    // This comes last because the band may have been filled in just above.
    s.band_numeric = quint32(bandToInteger(s.band));
}

void ExternalSpotIntake::takeComments(DXSpotObject &s, const QString &comments) const
{
    // The note gets the comments as written; the squashing and tag removal below touch only the
    // copy that is searched.
    s.addSpotNote(comments);
    QString searched = StringToolkit::squashSpaces(comments);
    if (searched.isEmpty())
        return;
    removeEveryDxsTag(searched);
    if (!s.dxde_skimmer) {
        double lower = 0.0;
        double upper = 0.0;
        m_intake.host().getBandLimits(s.band, &lower, &upper);
        // The split is used for an "UP" without a figure, so the mode must already be settled when
        // this runs.
        const double split = isRSTMode(s.mode) ? rstModeSplitMhz : phoneSplitMhz;
        double qsx = 0.0;
        if (m_parser.parseQSX(searched, s.megahertz, lower, upper, split, &qsx))
            s.qsx_megahertz = qsx;
    }
    // Skimmer comments are searched for these too; only the split search is left out for them.
    m_parser.parseSigs(searched, &s, false);
}

void ExternalSpotIntake::takeDictionarySpot(const std::shared_ptr<DXSpotObject> &spot, const QString &message,
                                            bool lookup, const QString &description)
{
    if (!m_intake.validateAndFillInSpot(*spot)) {
        debugLog(QStringLiteral("processExternalClusterSpot:validateAndFillInSpot failed:[%1] spotDictionary:{%2]")
                     .arg(spot->combinedCallsign, description));
        return;
    }
    m_intake.countValidatedSpot(*spot);
    showStatus(dictionaryStatusText(*spot, message));
    std::function<void()> requestLookup;
    if (lookup) {
        // The lookup is handed to queueSpot as a callback and then waits another 1000 ms on the
        // main queue. The weak pointer drops it if this object has gone by then, while the shared
        // spot stays alive until it has run.
        requestLookup = [alive = std::weak_ptr<ExternalSpotIntake *>(m_alive), spot] {
            DispatchQueue::main()->after(std::chrono::milliseconds(lookupDelayMs), [alive, spot] {
                if (const auto self = alive.lock())
                    (*self)->m_intake.host().requestLookup(spot, true, true);
            });
        };
    }
    // Without a lookup the callback passed on is an empty function.
    m_intake.queueSpot(spot, std::move(requestLookup));
}

QString ExternalSpotIntake::dictionaryStatusText(const DXSpotObject &spot, const QString &message)
{
    // The frequency is shown in kHz with one decimal, right-aligned to 10 characters: 14.074 MHz
    // becomes "14074.0" with three spaces before it.
    const QString kilohertz = QStringLiteral("%1").arg(spot.megahertz * 1000.0, 10, 'f', 1);
    const QString call = StringToolkit::padTo(spot.combinedCallsign, 8);
    const QString time = DateTimeHelpers::clusterTime(spot.timestamp);
    // WSJT-X spots show the mode and the decoded message, other spots their comments. All texts go
    // into one arg call, which replaces in a single pass, so a "%1" inside a comment stays as it
    // is.
    if (spot.origin == DXSpotObject::OriginWSJTX)
        return QStringLiteral("DX de %1: %2 %3 %4 %5 %6Z")
            .arg(spot.dxde, kilohertz, call, spot.mode, StringToolkit::padTo(message, 30), time);
    return QStringLiteral("DX de: %1 %2 %3 %4 %5Z")
        .arg(spot.dxde, kilohertz, call, StringToolkit::padTo(spot.comments, 34), time);
}
