/*
 * Fills the gaps of one contact record from a second record, and then from the host, the log and
 * the operator's settings. Empty text and a zero number count as missing. What the target already
 * holds is kept by the steps here, except that a four-character grid may be refined, together with
 * its position and bearing, and a comment may gain a membership number. updateQsoObject runs the
 * steps in a fixed order, and each reports whether it changed the target; the second record is
 * only read.
 */
#include "log/entry/QsoObjectCompletion.h"

#include "core/CallSign.h"
#include "core/GreatCircle.h"
#include "core/StringToolkit.h"
#include "log/entry/EntryPanelSettings.h"
#include "log/entry/LookupCompletionHost.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"

#include <array>

namespace {

using QsoField = QSOObject::TextField;
using CompletionSwitch = EntryPanelSettings::Switch;

// The address and membership texts, taken one by one in this order.
constexpr std::array addressFields{QsoField::first_name, QsoField::last_name, QsoField::street,         QsoField::city,
                                   QsoField::zip,        QsoField::state,     QsoField::ext_val_3,      QsoField::county,
                                   QsoField::postal_country, QsoField::skcc,  QsoField::ten_ten};

// A QRZ XML lookup request that a callbook answer can leave in the web
// field: never the station's own address.
constexpr auto qrzXmlLookupRequest = "xmldata.qrz.com/xml/current/?s=";

// Copies the other record's text into an empty field of the target.
bool fillEmptyText(QSOObject &target, const QSOObject &other, QsoField field)
{
    // False means either that the target already had text or that the other record had none;
    // callers that go on to other sources must test the target again.
    if (!target.text(field).isEmpty() || other.text(field).isEmpty())
        return false;
    target.setText(field, other.text(field));
    return true;
}

} // namespace

QsoObjectCompletion::QsoObjectCompletion(LookupCompletionHost &host, const QSODataSource *log,
                                         const EntryPanelSettings &settings)
    : m_host(host)
    , m_log(log)
    , m_settings(settings)
{
}

bool QsoObjectCompletion::updateQsoObject(QSOObject *target, const QSOObject *other) const
{
    // A null record on either side leaves the target untouched, and the host is not asked either.
    if (!target || !other)
        return false;
    // Later steps read what earlier ones filled: zones the grid, bearing and
    // distance the position, the country name the entity number.
    bool changed = copyAddressTexts(*target, *other);
    changed |= completeGridAndPosition(*target, *other);
    changed |= completeCqZone(*target, *other);
    changed |= completeItuZone(*target, *other);
    changed |= completeAzimuthAndDistance(*target, *other);
    changed |= completeEntity(*target, *other);
    changed |= completeLinks(*target, *other);
    changed |= completeComments(*target, *other);
    // The |= operator does not short-circuit, so both host calls run even when an earlier step has
    // already reported a change.
    changed |= m_host.fillInQSOBandAndFrequency(target);
    changed |= m_host.fillInMyStationDetails(target);
    return changed;
}

bool QsoObjectCompletion::copyAddressTexts(QSOObject &target, const QSOObject &other) const
{
    bool changed = false;
    for (const QsoField field : addressFields)
        changed |= fillEmptyText(target, other, field);
    return changed;
}

bool QsoObjectCompletion::completeGridAndPosition(QSOObject &target, const QSOObject &other) const
{
    bool changed = false;
    const QString grid = target.grid();
    const QString otherGrid = other.grid();
    // Only the grid is taken here; the position follows below, and only where the target has none.
    if (grid.isEmpty() && !otherGrid.isEmpty()) {
        target.setGrid(otherGrid);
        changed = true;
    } else if (grid.size() == 4 && otherGrid.size() == 6 && otherGrid.startsWith(grid, Qt::CaseSensitive)) {
        // The finer square of the same field, with the position it was found at.
        target.setGrid(otherGrid);
        // Overwrites a position the target already had, so that it matches the finer grid. With
        // "JO22" here and "JO22ab" there, the grid, latitude, longitude and bearing all change;
        // "JO21ab" would change none of them in this branch.
        target.setLatitude(other.latitude());
        target.setLongitude(other.longitude());
        target.setAzimuth(bearingFromStation(other.latitude(), other.longitude()));
        changed = true;
    }
    // Latitude and longitude are filled independently, so a target with just one of them set keeps
    // that one.
    if (target.latitude() == 0.0 && other.latitude() != 0.0) {
        target.setLatitude(other.latitude());
        changed = true;
    }
    if (target.longitude() == 0.0 && other.longitude() != 0.0) {
        target.setLongitude(other.longitude());
        changed = true;
    }
    return changed;
}

bool QsoObjectCompletion::completeCqZone(QSOObject &target, const QSOObject &other) const
{
    if (fillEmptyText(target, other, QsoField::cq_zone))
        return true;
    // The copy above also fails when the target has a zone of its own. Past this test the zone is
    // missing in both records and the operator allows suggestions.
    if (!target.cq_zone().isEmpty() || !m_settings.isOn(CompletionSwitch::suggestCQ))
        return false;
    bool changed = false;
    // The call's zone is stored first as a fallback for a missing grid or a grid without a known
    // zone. If the call suggests 5 and the grid 4, the record ends with 4.
    if (const QString zone = m_host.suggestCqZoneForCall(target.call()); !zone.isEmpty()) {
        target.setCq_zone(zone);
        changed = true;
    }
    // The grid's zone is the finer answer and wins over the call's.
    if (!target.grid().isEmpty()) {
        if (const QString zone = m_host.cqZoneForGrid(target.grid()); !zone.isEmpty()) {
            target.setCq_zone(zone);
            changed = true;
        }
    }
    return changed;
}

bool QsoObjectCompletion::completeItuZone(QSOObject &target, const QSOObject &other) const
{
    if (fillEmptyText(target, other, QsoField::itu))
        return true;
    // Unlike the CQ zone, there is no fallback to the call: without a grid, perhaps one filled in
    // just before, the ITU zone stays empty.
    if (!target.itu().isEmpty() || target.grid().isEmpty() || !m_settings.isOn(CompletionSwitch::suggestItu))
        return false;
    const QString zone = m_host.ituZoneForGrid(target.grid());
    if (zone.isEmpty())
        return false;
    target.setItu(zone);
    return true;
}

bool QsoObjectCompletion::completeAzimuthAndDistance(QSOObject &target, const QSOObject &other) const
{
    bool changed = false;
    // The bearing is worked out from the other record's position, and only when both of its
    // coordinates are non-zero. A bearing already set by the grid step is kept.
    if (target.azimuth() == 0.0 && other.latitude() != 0.0 && other.longitude() != 0.0) {
        target.setAzimuth(bearingFromStation(other.latitude(), other.longitude()));
        changed = true;
    }
    // The log may be null, in which case the distance stays as it is. calculateDistance writes
    // into the target and its result is not used, so the change is read from the distance itself.
    if (target.distance() == 0.0 && m_log) {
        m_log->calculateDistance(target);
        changed |= target.distance() != 0.0;
    }
    return changed;
}

bool QsoObjectCompletion::completeEntity(QSOObject &target, const QSOObject &other) const
{
    bool changed = false;
    // The number comes before the name because the name lookup below needs it when neither record
    // has a country text.
    if (target.dxcc_id() == 0 && other.dxcc_id() != 0) {
        target.setDxcc_id(other.dxcc_id());
        changed = true;
    }
    // Returning true here also covers a number copied just above.
    if (fillEmptyText(target, other, QsoField::dxcc_country))
        return true;
    if (target.dxcc_country().isEmpty() && target.dxcc_id() != 0) {
        target.setDxcc_country(m_host.getDXCCName(target.dxcc_id()));
        changed = true;
    }
    return changed;
}

bool QsoObjectCompletion::completeLinks(QSOObject &target, const QSOObject &other) const
{
    bool changed = fillEmptyText(target, other, QsoField::email);
    // Only the web address is held back by this test; e-mail and QSL route are copied regardless.
    if (!other.url().contains(QLatin1String(qrzXmlLookupRequest), Qt::CaseSensitive))
        changed |= fillEmptyText(target, other, QsoField::url);
    changed |= fillEmptyText(target, other, QsoField::qsl_via);
    return changed;
}

bool QsoObjectCompletion::completeComments(QSOObject &target, const QSOObject &other) const
{
    if (!m_settings.isOn(CompletionSwitch::includeCommentsButton))
        return false;
    // An empty comment takes the other record's text and the step ends there, so the membership
    // number is added only to a comment that already had text.
    if (target.comments().isEmpty())
        return fillEmptyText(target, other, QsoField::comments);
    // The membership is looked up by the base call, not by the call as logged.
    const quint64 number = m_host.getCWop(CallSign::getBaseCall(target.call()));
    if (number == LookupCompletionHost::cwopNotFound)
        return false;
    // Number 123 gives "CWop:123". The test below ignores case and keeps a repeated completion
    // from adding the same entry twice.
    const QString member = QStringLiteral("CWop:%1").arg(number);
    if (target.comments().contains(member, Qt::CaseInsensitive))
        return false;
    target.setComments(StringToolkit::insertWithCommaIfNotRedundant(target.comments(), member));
    return true;
}

// bearing_Distance takes longitude before latitude, the reverse of this method's own parameters,
// and the station's point before the other one. Swapping either pair would still compile and give
// a wrong bearing. The distance it also returns is dropped, since completeAzimuthAndDistance gets
// that from the log.
double QsoObjectCompletion::bearingFromStation(double latitude, double longitude) const
{
    double bearing = 0.0;
    double distance = 0.0;
    bearing_Distance(bearing, distance, m_host.stationLongitude(), m_host.stationLatitude(), longitude, latitude);
    return bearing;
}
