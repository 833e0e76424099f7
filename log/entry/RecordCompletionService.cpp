/*
 * Answers what is asked while a contact record is completed, by passing each question on to the
 * DXCC service, the band functions, the station settings or the radio. The private dxcc() and
 * rig() fetch the current service and radio on each call, so the other methods work before either
 * exists. Without a DXCC service the answer is null, an unknown name or an out-of-range number.
 */
#include "log/entry/RecordCompletionService.h"

#include "core/Bands.h"
#include "core/ModeAndBandTables.h"
#include "reference/QBDXCCController.h"
#include "rig/core/NullRigControl.h"
#include "station/StationSettings.h"

#include <utility>

namespace {

// getDXCCByName's answer while there is no DXCC service: beyond the 32-bit range.
constexpr qsizetype noEntityNumber = qsizetype(1) << 40;

} // namespace

// Only a reference to the station settings is kept, so they must outlive this object.
RecordCompletionService::RecordCompletionService(const StationSettings &station, DxccSource dxcc, RigSource rig)
    : m_station(station)
    , m_dxcc(std::move(dxcc))
    , m_rig(std::move(rig))
{
}

QSOFillIn::Station RecordCompletionService::ownStation(const StationSettings &settings, const RigControl &rig)
{
    const PreferencesStation station = settings.snapshot();
    QSOFillIn::Station values;
    values.callSign = station.callSign;
    values.gridSquare = station.gridSquare;
    values.county = station.county;
    values.state = station.state;
    values.sota = station.sota;
    values.pota = station.pota;
    values.wwff = station.wwff;
    // Without a rig controller, or with rig control off, the radio to log
    // is the generic name the controller itself falls back to: the model
    // list's selection is then no radio the operator uses.
    values.radioName = rig.rigControlEnabled() ? rig.radioNameToLog() : QString();
    // An enabled controller that gives an empty name ends here too, so the radio name is never
    // left empty.
    if (values.radioName.isEmpty())
        values.radioName = QStringLiteral("Radio");
    values.power = rig.stationPower();
    return values;
}

QBDXCCController *RecordCompletionService::dxcc() const
{
    return m_dxcc ? m_dxcc() : nullptr;
}

const RigControl &RecordCompletionService::rig() const
{
    // The method returns a reference, so the null radio has to outlive the call; hence the static.
    static const NullRigControl none;
    return m_rig ? m_rig() : none;
}

DxccPtr RecordCompletionService::station_dxcc() const
{
    QBDXCCController *service = dxcc();
    if (!service)
        return nullptr;
    // The call is read anew each time, so a changed station call takes effect at the next
    // question.
    const QString call = m_station.snapshot().callSign;
    return call.isEmpty() ? nullptr : service->getDXCCFromCombinedCall(call);
}

DxccPrefixTablesPtr RecordCompletionService::publishedDxccTable() const
{
    QBDXCCController *service = dxcc();
    return service ? service->dxccSnapshot() : nullptr;
}

QString RecordCompletionService::frequencyToBand(double megahertz) const
{
    // The leading :: picks the free function; without it this method would call itself endlessly.
    return ::frequencyToBand(megahertz);
}

DxccPtr RecordCompletionService::getDXCCFromCombinedCall(const QString &call)
{
    QBDXCCController *service = dxcc();
    return service ? service->getDXCCFromCombinedCall(call) : nullptr;
}

qsizetype RecordCompletionService::getDXCCByName(const QString &name)
{
    QBDXCCController *service = dxcc();
    // Without a service the answer is 2^40, that is 1099511627776.
    // SpeedLogWindowController::dxccIdOfName turns any number above 2147483647 into 0, so this one
    // does not reach a record as an entity.
    return service ? service->getDXCCByName(name) : noEntityNumber;
}

QString RecordCompletionService::getDXCCName(qint32 number)
{
    QBDXCCController *service = dxcc();
    return service ? service->getDXCCName(number) : unknownDxccName;
}

bool RecordCompletionService::fillInQSOBandAndFrequency(QSOObject *qso)
{
    return QSOFillIn::fillInQSOBandAndFrequency(
        qso, [](const QString &band) { return bandToFrequency(band); },
        [](double megahertz) { return ::frequencyToBand(megahertz); });
}

bool RecordCompletionService::fillInMyStationDetails(QSOObject *qso)
{
    return QSOFillIn::fillInMyStationDetails(qso, ownStation(m_station, rig()));
}
