#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

class DXSpotObject;

// The colours the spot table's cells take from the delegate.
struct SpotTableColours
{
    QColor confirmed{Qt::darkGreen};
    QColor worked{Qt::blue};
    QColor unConfirmed{Qt::red};
    QColor links{Qt::darkCyan};
    QColor defaultText{Qt::black};
    QColor brown{0x8b, 0x45, 0x13};
    QColor brownSelected{0xd2, 0x96, 0x5a};
    QColor grey{Qt::gray};
    QColor greySelected{Qt::lightGray};
    QColor red{0xc0, 0x00, 0x00};
    QColor redSelected{0xff, 0x80, 0x80};
    QColor green{0x00, 0x80, 0x00};
    QColor greenSelected{0x80, 0xff, 0x80};
    QColor yellow{0xa0, 0x80, 0x00};
    QColor yellowSelected{0xff, 0xff, 0x80};
};

// One grid square of the VUCC award.
struct SpotTableVuccSquare
{
    int worked = 0;
    int received = 0;
    QString bandsWorked;
    QString bandsConfirmed;
};

// One CQ zone of the WAZ award.
struct SpotTableCqZone
{
    int worked = 0;
    int sent = 0;
    int received = 0;
};

// What the spot table's cells and its Return key ask of the delegate. The
// application answers it (AppSpotTable); tests hand a fake. The award and
// place look-ups answer "nothing known" until their owners answer here.
// Main thread; no answer may wait on a lock longer than a moment.
class SpotTableCellHost
{
public:
    virtual ~SpotTableCellHost() = default;

    virtual SpotTableColours colours() const = 0;
    virtual QImage thumbnailImageForSpot(const DXSpotObject &) const { return {}; }
    virtual bool noteFileExists(const QString &call) const = 0;
    virtual bool hasDXCCException(const QString &call) const = 0;
    virtual QString mappedModeForString(const QString &mode) const = 0;
    virtual QString mappedModeForNativeIndex(int index) const = 0;
    virtual bool radioTunedToFrequency(double megahertz) const = 0;
    virtual bool radioTunedToBand(const QString &band) const = 0;
    virtual QString distanceString(double kilometres) const = 0;
    virtual bool suggestCqZone() const = 0;
    virtual QString suggestCqZoneForCall(const QString &call) = 0;
    // The own station's call ("" when none is set).
    virtual QString stationCall() const = 0;

    // ---- Awards and places ----
    virtual int fastIotaStatus(const QString &) const { return 0; }
    virtual std::optional<SpotTableCqZone> findCQZone(int) const { return std::nullopt; }
    virtual int fastWorkedStatusForState(const DXSpotObject &) const { return 0; }
    // Fills the spot's state and postal state from a stored place mark of
    // its position, when one is fresh; else may start a reverse geocode
    // whose answer a later row will find. The table passes its own copy.
    virtual void reverseGeolocateStateSynchronous(DXSpotObject &) {}
    virtual bool vuccOnly() const { return false; }
    // The square of a four-character grid; nothing in `square` when none is
    // kept. False when the VUCC table's lock was not had within a moment.
    virtual bool tryVuccSquare(const QString &, std::optional<SpotTableVuccSquare> &square) const
    {
        square.reset();
        return true;
    }
    virtual QString iotaName(const QString &) const { return {}; }
    virtual QString summitName(const QString &) const { return {}; }
    virtual QString parkName(const QString &) const { return {}; }
    virtual QString diurnalEventStringForSpot(const DXSpotObject &) const { return {}; }

    // ---- The Return key's actions ----
    virtual void requestLookup(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) = 0;
    virtual void clusterSpot(const QString &call) = 0;
    virtual void autoRotateToLatitude(double latitude, double longitude, const QString &band) = 0;
    virtual void setMainStatusText(const QString &text) = 0;

    // ---- The status fields ----
    virtual double spotsPerSecond() const = 0;
    virtual int spotsQueued() const = 0;
    virtual int spotsPerMinute() const = 0;
    virtual bool darkWindows() const { return false; }
    // The folder of the shipped lamp pictures ("red_ball.png" ...); "" for none.
    virtual QString lampFolder() const { return {}; }
    // When the radio's frequency last changed (ms since the epoch, 0 never).
    virtual qint64 lastFrequencyChangeMSecs() const { return 0; }
};
