#pragma once

class EntryPanelSettings;
class LookupCompletionHost;
class QSODataSource;
class QSOObject;

// Completes one contact record from a second one: every field of the target
// still empty takes the other record's value, zones, bearing, distance and
// country name are derived from what it then holds, and the delegate fills
// band, frequency and the station's own details. A value the target holds is
// never replaced, except a four-character grid by the other's six-character
// grid of the same square (with the other's position). Copied texts are kept
// exactly as the other record holds them.
//
// Runs on the caller's thread; the caller owns both records while it runs.
// The switches are read as they are at the time of the call.
class QsoObjectCompletion
{
public:
    QsoObjectCompletion(LookupCompletionHost &host, const QSODataSource *log, const EntryPanelSettings &settings);

    // True when any step changed the target; false, with nothing done, when
    // either record is missing. The other record is never changed.
    bool updateQsoObject(QSOObject *target, const QSOObject *other) const;

private:
    bool copyAddressTexts(QSOObject &target, const QSOObject &other) const;
    bool completeGridAndPosition(QSOObject &target, const QSOObject &other) const;
    bool completeCqZone(QSOObject &target, const QSOObject &other) const;
    bool completeItuZone(QSOObject &target, const QSOObject &other) const;
    bool completeAzimuthAndDistance(QSOObject &target, const QSOObject &other) const;
    bool completeEntity(QSOObject &target, const QSOObject &other) const;
    bool completeLinks(QSOObject &target, const QSOObject &other) const;
    bool completeComments(QSOObject &target, const QSOObject &other) const;
    double bearingFromStation(double latitude, double longitude) const;

    LookupCompletionHost &m_host;
    const QSODataSource *m_log;
    const EntryPanelSettings &m_settings;
};
