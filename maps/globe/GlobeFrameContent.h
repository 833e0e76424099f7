#pragma once

#include "records/QSOList.h"
#include "spots/intake/SpotStoreControl.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector3D>
#include <memory>
#include <vector>

class DXSpotObject;

// What a globe frame shows besides the earth: the spots and logged contacts
// chosen for it, each in a fixed slot, and the propagation statistics. The
// slots are allocated once; a frame rewrites them from index 0 up to the
// counts. Labels are cached in the slots until clearLabels. The spots are
// the copy the status line took without waiting and the contacts the shown
// log's snapshot: nothing shared is locked or written. Main thread; no
// screen needed.
class GlobeFrameContent
{
public:
    static constexpr int maxSpots = 4096;
    static constexpr int maxLogSpots = 2048;
    static constexpr int maxCallBytes = 63;

    struct SpotSlot
    {
        QByteArray call;
        quint32 callStatus = 0;
        double latitude = 0.0;
        double longitude = 0.0;
        bool labelVisible = false;
        double dxde_latitude = 0.0;
        double dxde_longitude = 0.0;
        int age = 0;
        bool propagation = false;
        QImage label; // cached with its place; null until made
        QVector3D labelPosition;
    };
    struct LogSlot
    {
        QByteArray call;
        double latitude = 0.0;
        double longitude = 0.0;
        QImage label;
        QVector3D labelPosition;
    };

    // What the frame reads from the controls and the delegate.
    struct Inputs
    {
        int spotsWanted = 0;
        int logSpotsWanted = 0;
        bool showSpots = false;
        bool showSpotLabels = false;
        bool showLog = false;
        bool showLogLabels = false;
        bool showSkimmers = true;
        int propagationIndex = 0;
        QString propagationTitle;
        QString currentBand;
        QString stationCallSign;
        bool rotating = false;
        bool logUsable = true; // open and not busy
        qint64 nowSecs = 0;

        bool operator==(const Inputs &) const = default;
    };

    GlobeFrameContent();

    void selectContacts(const QSOList *log, const Inputs &inputs);
    // A missing snapshot (none taken yet) gives no spots.
    void selectSpots(const SpotsArray *snapshot, const std::shared_ptr<const DXSpotObject> &lastSpot,
                     const Inputs &inputs);
    void clearLabels();
    // Both walks for a frame, left out when nothing they read has changed
    // since the last frame: the same inputs (the clock to the second among
    // them), log snapshot, last spot and spot objects in the same order.
    // A spot changed in place shows from the next second, or at once after
    // forgetSelection. True when the frame chose again.
    bool selectFrame(const std::shared_ptr<const QSOList> &log, const SpotsArray &spots,
                     const std::shared_ptr<const DXSpotObject> &lastSpot, const Inputs &inputs);
    void forgetSelection() { m_chosen = {}; }

    int numSpots() const { return m_numSpots; }
    int numLogSpots() const { return m_numLogSpots; }
    SpotSlot &spot(int index) { return m_spots[std::size_t(index)]; }
    const SpotSlot &spot(int index) const { return m_spots[std::size_t(index)]; }
    LogSlot &logSpot(int index) { return m_logSpots[std::size_t(index)]; }
    const LogSlot &logSpot(int index) const { return m_logSpots[std::size_t(index)]; }
    // The mean reporter distance of the paths drawn (km); 0 when none.
    double meanPropagationDistance() const;

    // The call as at most 63 bytes of UTF-8, never splitting a character;
    // "****" for an empty call.
    static QByteArray slotCall(const QString &call);
    static bool overlapping(double latitude1, double longitude1, double latitude2, double longitude2);
    static bool bandTest(const DXSpotObject &spot, const Inputs &inputs);
    static int ageCode(const DXSpotObject &spot, qint64 nowSecs);

private:
    void renderSpot(const DXSpotObject &spot, int index, bool showPropagation, bool labelVisible, qint64 nowSecs);
    bool pathShown(const DXSpotObject &spot, const Inputs &inputs) const;

    std::vector<SpotSlot> m_spots;
    std::vector<LogSlot> m_logSpots;
    int m_numSpots = 0;
    int m_numLogSpots = 0;
    double m_totalDistance = 0.0;
    int m_propSpots = 0;
    // What the last selectFrame chose from; held, so a pointer seen again
    // is the same object and not a new one at a freed one's address.
    struct Chosen
    {
        bool valid = false;
        Inputs inputs;
        std::shared_ptr<const QSOList> log;
        SpotsArray spots;
        std::shared_ptr<const DXSpotObject> lastSpot;
    };
    Chosen m_chosen;
};
