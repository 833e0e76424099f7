#pragma once

#include "spots/intake/propagation_report.h"

#include <QList>
#include <QString>
#include <memory>

class BandOpeningHost;
class ClusterSettings;
class DXSpotObject;

// Watches the cluster's spots for a propagation path coming alive: spots of
// one entity reported by spotters of another, counted per pair over the
// last half hour (a skimmer spot counting a fifth). The strongest path goes
// to the cluster's status line; reaching the chosen threshold raises the
// spot alarms' action and marks the pair's recent spots. Main thread.
class BandOpeningAlarms
{
public:
    static constexpr qint64 windowSeconds = 1800;
    static constexpr const char *alarmSubject = "Vellumar Band Opening";

    BandOpeningAlarms(ClusterSettings &settings, BandOpeningHost &host);

    void calculateBandOpeningAlarms(const std::shared_ptr<DXSpotObject> &spot);
    // The first report of exactly that pair; null when either number is 0.
    propagation_report *matchSpotDxccInPropagationReports(qint32 spotDxcc, qint32 reportingDxcc);

    const QList<propagation_report> &propagationReports() const { return _propagationReports; }
    static double score(const propagation_report &report);
    // The threshold title read as a number; 0 for one that is none.
    static double threshold(const QString &title);

private:
    void expireReports();
    bool counts(const DXSpotObject &spot) const;
    void countSpot(const DXSpotObject &spot);
    const propagation_report *strongestPath() const;
    QString statusText(const propagation_report &best, double bestScore);
    void raiseAlarm(const propagation_report &best, double bestScore);
    void carryOutAction(const QString &alarmText);
    void markSpots(qint32 spotDxcc, qint32 reportingDxcc, const QString &label);

    ClusterSettings &m_settings;
    BandOpeningHost &m_host;
    QList<propagation_report> _propagationReports;
};
