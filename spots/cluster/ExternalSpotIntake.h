#pragma once

#include "records/DXSpotObject.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class ClusterSpotIntake;
class DispatchQueue;
class ExternalSpotDictionary;
class QBClusterParser;

// Spots that reach the program from outside the telnet session: cluster lines
// other programs forward ({"line", "source"}: spotrelay, the scripting
// command) and spot dictionaries (spotrelay's web spots, WSJT-X decodes).
// Both are checked, turned into spots and put on the intake's road, where
// they are validated, counted and enriched like the node's spots; they are
// never dropped as skimmer floods. Neither entry answers its caller: a
// refused input is logged.
//
// Lines are parsed on the serial external-line queue; a dictionary is read
// on its caller's thread (the main thread, or the WSJT-X listener's queue).
class ExternalSpotIntake
{
public:
    // A line is at most this long.
    static constexpr qsizetype longestLine = 255;
    // Frequencies below this refuse a dictionary.
    static constexpr double lowestMegahertz = 0.0001;
    // A dictionary asking for a lookup gets it this long after its enrichment.
    static constexpr int lookupDelayMs = 1000;

    struct Outputs
    {
        // The node call of a listed node's host (any case); empty when none.
        std::function<QString(const QString &host)> nodeCallForHost;
        // The cluster's status line; main thread.
        std::function<void(const QString &text)> showStatus;
    };

    ExternalSpotIntake(const QBClusterParser &parser, ClusterSpotIntake &intake,
                       std::shared_ptr<DispatchQueue> externalQueue, Outputs outputs);
    ~ExternalSpotIntake();
    ExternalSpotIntake(const ExternalSpotIntake &) = delete;
    ExternalSpotIntake &operator=(const ExternalSpotIntake &) = delete;

    void processExternalClusterLine(const QVariantMap &line);
    void processExternalClusterSpot(const QVariantMap &spotDictionary);

    // The status line of an accepted dictionary spot.
    static QString dictionaryStatusText(const DXSpotObject &spot, const QString &message);

private:
    QString lineSource(const QVariantMap &line) const;
    void parseLine(const QString &line, const QString &source);
    void takeLineSpot(const std::shared_ptr<DXSpotObject> &spot, const QString &line, const QString &source);
    bool refusedDictionary(const QVariantMap &values, const ExternalSpotDictionary &dictionary) const;
    std::shared_ptr<DXSpotObject> spotFromDictionary(const ExternalSpotDictionary &dictionary) const;
    void takePark(DXSpotObject &spot, const QString &reference) const;
    void takeGrid(const std::shared_ptr<DXSpotObject> &spot, const ExternalSpotDictionary &dictionary) const;
    void takeGivenGrid(DXSpotObject &spot, const QString &grid) const;
    void takeSpotterPlace(DXSpotObject &spot, const ExternalSpotDictionary &dictionary) const;
    void takeModeAndBand(DXSpotObject &spot, const ExternalSpotDictionary &dictionary) const;
    void takeComments(DXSpotObject &spot, const QString &comments) const;
    void takeDictionarySpot(const std::shared_ptr<DXSpotObject> &spot, const QString &message, bool lookup,
                            const QString &description);
    void showStatus(const QString &text);

    const QBClusterParser &m_parser;
    ClusterSpotIntake &m_intake;
    std::shared_ptr<DispatchQueue> m_externalQueue;
    Outputs m_outputs;
    std::shared_ptr<ExternalSpotIntake *> m_alive;
};
