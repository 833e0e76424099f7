#pragma once

#include <QString>
#include <functional>

class QSOObject;

// Completes a contact before it is stored: the operator's own station, and a
// consistent pair of bands and frequencies.
class QSOFillIn
{
public:
    // The station values a contact is completed with.
    struct Station
    {
        QString callSign;
        QString gridSquare;
        QString county;
        QString state;
        QString sota;
        QString pota;
        QString wwff;
        // The radio to log; never empty where a rig controller answers.
        QString radioName;
        double power = 0.0;
    };

    using BandToFrequency = std::function<double(const QString &band)>;
    using FrequencyToBand = std::function<QString(double megahertz)>;

    // Fills the empty own-station fields; true when it reports a change. A
    // contact without own call counts as changed even when no station call is
    // at hand, and one with no power even when the station power is 0 too.
    static bool fillInMyStationDetails(QSOObject *qso, const Station &station);

    // Fills a missing receive or transmit frequency from its band, the other
    // frequency or the other band, and a missing band from its frequency or
    // the other side; true when any field was set.
    static bool fillInQSOBandAndFrequency(QSOObject *qso, const BandToFrequency &bandToFrequency,
                                          const FrequencyToBand &frequencyToBand);
};
