/*
 * Answers the panel's questions while a looked-up call is being completed, mostly by passing each
 * one on unchanged. Country, band and own-station details go to the record completion service,
 * while reference data, cached images, radio state and spots go to the delegate. Answers come back
 * as they are, except where a missing controller or an unknown reference has to become an empty
 * string or an empty optional. The station picture is the one place with logic of its own: it
 * builds the caption and base call before handing over to the picture object. Nothing is stored
 * here.
 */
#include "app/AppEntryPanel.h"

#include "app/AppController.h"
#include "app/SystemEvents.h"
#include "app/WindowEventFilter.h"
#include "core/CallSign.h"
#include "log/entry/RecordCompletionService.h"
#include "log/entry/StationPictures.h"
#include "pictures/FlagImages.h"
#include "records/DXSpotObject.h"
#include "records/QSOObject.h"
#include "reference/QBDXCCController.h"

#include <QImage>
#include <QRectF>

// The completion of a looked-up call and its pictures, answered from the
// delegate's reference data, pictures and radio.

DxccPtr AppEntryPanel::getDXCCFromCombinedCall(const QString &call)
{
    return m_recordCompletion->getDXCCFromCombinedCall(call);
}

QString AppEntryPanel::getDXCCName(qint32 number)
{
    return m_recordCompletion->getDXCCName(number);
}

bool AppEntryPanel::fillInQSOBandAndFrequency(QSOObject *qso)
{
    return m_recordCompletion->fillInQSOBandAndFrequency(qso);
}

bool AppEntryPanel::fillInMyStationDetails(QSOObject *qso)
{
    return m_recordCompletion->fillInMyStationDetails(qso);
}

void AppEntryPanel::showStationPicture(const QString &baseCall, const QString &combinedCall, const QString &entity,
                                       const QString &imageUrl, bool clickedClusterLine)
{
    // With no picture object, or with picture lookup off, the call ends without touching what is
    // on display. The pointer test must come first because the second test goes through it.
    if (!m_pictures || !m_pictures->lookupImages())
        return;
    // The caption starts as the full call and gains the entity if one is known: K1ABC/P with an
    // entity that capitalizes to Germany reads "K1ABC/P - Germany", and with an empty entity just
    // "K1ABC/P".
    QString caption = combinedCall;
    if (!entity.isEmpty())
        caption += QStringLiteral(" - ") + FlagImages::capitalizedString(entity);
    // A caller that already knows the base call saves the work of deriving it; an empty one is
    // worked out from the combined call.
    const QString base = baseCall.isEmpty() ? CallSign::getBaseCall(combinedCall) : baseCall;
    // The last argument is the permission to use the cache, so the flag is inverted: a clicked
    // cluster line passes false.
    m_pictures->showQslPicForCall(base, combinedCall, caption, imageUrl, entity, !clickedClusterLine);
}

QString AppEntryPanel::fullPicPath(const QString &call) const
{
    return m_app.fullPicPath(call);
}

QImage AppEntryPanel::currentCachedImageForCall(const QString &call, bool useOld)
{
    return m_app.currentCachedImageForCall(call, useOld);
}

QImage AppEntryPanel::createThumbnailForCall(const QString &call, const QImage &image)
{
    return m_app.createThumbnailForCall(call, image);
}

QImage AppEntryPanel::decodeWebImageData(const QByteArray &data, const QString &baseCall, const QString &combinedCall,
                                         const QString &cachePath, const QString &imageUrl, const QString &caption,
                                         const QString &country)
{
    return m_app.decodeWebImageData(data, baseCall, combinedCall, cachePath, imageUrl, caption, country);
}

QImage AppEntryPanel::flagImage(const QString &country, const QString &callSign)
{
    return m_app.flagImage(country, callSign);
}

QImage AppEntryPanel::textImage(const QString &text, const QRectF &bounds, double fontSize)
{
    // A static function of the delegate's class, so the drawing depends on the arguments and not
    // on this panel's delegate object.
    return AppController::textImage(text, bounds, fontSize);
}

double AppEntryPanel::stationLatitude() const { return m_app.stationLatitude(); }
double AppEntryPanel::stationLongitude() const { return m_app.stationLongitude(); }
QString AppEntryPanel::suggestCqZoneForCall(const QString &call) { return m_app.suggestCqZoneForCall(call); }

QString AppEntryPanel::cqZoneForGrid(const QString &grid)
{
    QBDXCCController *dxcc = m_app.dxccController();
    // Two cases end in the same empty string: there is no country controller, or it has no zone
    // for the grid. Callers cannot tell them apart.
    return dxcc ? dxcc->cqZoneForGrid(grid).value_or(QString()) : QString();
}

QString AppEntryPanel::ituZoneForGrid(const QString &grid)
{
    QBDXCCController *dxcc = m_app.dxccController();
    // Flattened to an empty string in the same way as the CQ zone.
    return dxcc ? dxcc->ituZoneForGrid(grid).value_or(QString()) : QString();
}

quint64 AppEntryPanel::getCWop(const QString &call) { return m_app.getCWop(call); }
CallGeolocPtr AppEntryPanel::getGeoloc(const QString &call) { return m_app.getGeoloc(call); }
CallGeolocPtr AppEntryPanel::getGeolocBestMatch(const QString &call) { return m_app.getGeolocBestMatch(call); }
ZipPtr AppEntryPanel::getZip(const QString &code) { return m_app.getZip(code); }
CityPtr AppEntryPanel::getCity(const QString &cityName, const QString &state, const QString &countryName)
{
    return m_app.getCity(cityName, state, countryName);
}
BearingPtr AppEntryPanel::getBearing(const QString &call) { return m_app.getBearing(call); }
bool AppEntryPanel::doesLotw(const QString &call) { return m_app.doesLotw(call); }
bool AppEntryPanel::isEqslAg(const QString &call) { return m_app.isEqslAg(call); }
DxccPtr AppEntryPanel::getDXCCidFromPrefix(const QString &prefix, const QString &suffix, bool searchExceptions)
{
    return m_app.getDXCCidFromPrefix(prefix, suffix, searchExceptions);
}
bool AppEntryPanel::geolocateSpotIota(DXSpotObject *spot) { return m_app.geolocateSpotIota(spot); }
// This non-const overload keeps an unknown reference (no value) apart from a known island whose
// name is empty (a value holding an empty string). The const overload of the same name returns a
// plain string, so the constness of the object decides which one a call reaches.
std::optional<QString> AppEntryPanel::iotaName(const QString &reference)
{
    const std::optional<IotaAward> island = m_app.getIota(reference);
    if (!island)
        return std::nullopt;
    return island->iota_name;
}
double AppEntryPanel::radioRxMhz() const { return m_app.currentRxMhz(); }
QString AppEntryPanel::radioMode() const { return m_app.currentRadioMode(); }
QString AppEntryPanel::radioBand() const { return m_app.currentBand(); }
int AppEntryPanel::modeStringToNum(const QString &mode) const { return m_app.modeStringToNum(mode); }
// The option key is answered with the state of the Alt key.
bool AppEntryPanel::optionKeyDown() const { return m_app.systemEvents().windows().altKeyDown(); }
void AppEntryPanel::autoRotateToLatitude(double latitude, double longitude, const QString &band)
{
    m_app.autoRotateToLatitude(latitude, longitude, band);
}
void AppEntryPanel::addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool display)
{
    m_app.addSpotToList(spot, display);
}
QString AppEntryPanel::fullApplePlaceMarkPath(const QString &call) const { return m_app.fullApplePlaceMarkPath(call); }
bool AppEntryPanel::cacheFileMissingOrOld(const QString &path, double days) const
{
    return AppController::cacheFileMissingOrOld(path, days);
}
