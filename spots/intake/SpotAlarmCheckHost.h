#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

class DXSpotObject;

// What testing a spot against the operator's alarm settings asks of the
// delegate: the settings as they stand now, the log's state and statuses, the
// start-up time, and the speech queue for announcements. Main thread.
class SpotAlarmCheckHost
{
public:
    // The entry panel's alarm controls, read afresh for every spot.
    struct AlarmSwitches
    {
        bool announceAllSpots = false;
        bool specificCall = false;
        bool dxcc = false;
        bool dxccConfirmed = false;
        bool byBand = false;
        bool byMode = false;
        bool byBoth = false;
        bool state = false;
        bool stateConfirmed = false;
        bool cqZone = false;
        bool cqZoneConfirmed = false;
        bool iota = false;
        bool iotaConfirmed = false;
        bool grid = false;
        bool gridConfirmed = false;
        QString specificDxccTitle;   // "None" or empty: no entity chosen
        QString bandLimit;           // the specific-call band pop-up's title
        QSet<QString> specificCalls; // calls, prefix patterns, spotters, keywords, bands
    };

    virtual ~SpotAlarmCheckHost() = default;

    virtual AlarmSwitches alarmSwitches() const = 0;
    virtual QDateTime startupTime() const = 0;
    virtual bool dataBaseOpen() const = 0;
    virtual bool dataBaseBusy() const = 0;
    // The entity's number; 0 when the name is unknown.
    virtual qint64 dxccNumberForName(const QString &name) = 0;
    // 0 not worked, 1 worked, 2 confirmed.
    virtual quint32 getDxccStatus(int dxcc, bool checkBand, const QString &band, bool checkMode, const QString &mode,
                                  bool bothAnd) = 0;
    virtual void queueSpeechString(const QString &text) = 0;
    virtual bool spotQualifiesForTable(const DXSpotObject &spot) = 0;
    // The island group's name, or empty when the reference is not listed.
    virtual QString iotaIdToName(const QString &reference) = 0;
};
