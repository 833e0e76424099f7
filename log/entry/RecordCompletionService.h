#pragma once

#include "log/exchange/RecordCompletionHost.h"
#include "log/store/QSOFillIn.h"

#include <functional>

class QBDXCCController;
class RigControl;
class StationSettings;

// The log's answer to what completing a record asks: the DXCC service for
// entities, the station settings and the radio for the own station, and the
// installed band plan for bands. The DXCC service is made while the program
// starts and a radio controller may be handed in at any time, so both are
// asked for whenever they are needed rather than kept.
class RecordCompletionService : public RecordCompletionHost
{
public:
    // The DXCC service, or none before it is made.
    using DxccSource = std::function<QBDXCCController *()>;
    // The radio in place now; an empty source means no radio.
    using RigSource = std::function<const RigControl &()>;

    RecordCompletionService(const StationSettings &station, DxccSource dxcc, RigSource rig);

    // The own station as a contact is completed with: the station settings,
    // the radio's name (a generic one when no controller names it) and power.
    static QSOFillIn::Station ownStation(const StationSettings &station, const RigControl &rig);

    DxccPtr station_dxcc() const override;
    DxccPrefixTablesPtr publishedDxccTable() const override;
    QString frequencyToBand(double megahertz) const override;
    DxccPtr getDXCCFromCombinedCall(const QString &call) override;
    qsizetype getDXCCByName(const QString &name) override;
    QString getDXCCName(qint32 number) override;
    bool fillInQSOBandAndFrequency(QSOObject *qso) override;
    bool fillInMyStationDetails(QSOObject *qso) override;

private:
    QBDXCCController *dxcc() const;
    const RigControl &rig() const;

    const StationSettings &m_station;
    DxccSource m_dxcc;
    RigSource m_rig;
};
