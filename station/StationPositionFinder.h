#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class QTimer;

// Finds the computer's position on request: the location button starts the
// position updates, which stop after a while (5 s); each position that
// arrives meanwhile is handed on as it comes. The position source is the
// system's (geoclue2 where present), made on first use; tests hand their own.
// Main thread.
class StationPositionFinder : public QObject
{
    Q_OBJECT

public:
    using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;
    using PositionHandler = std::function<void(double latitude, double longitude)>;

    StationPositionFinder(PositionHandler handler, SourceFactory factory = {},
                          std::chrono::milliseconds updatePeriod = std::chrono::seconds(5),
                          QObject *parent = nullptr);
    ~StationPositionFinder() override;

    // The system's default position source, or none.
    static QGeoPositionInfoSource *systemSource(QObject *parent);

    void findMyMac();
    void stopUpdating();
    bool updating() const { return m_updating; }

signals:
    // The location button is enabled again (true) or waits (false).
    void locationButtonEnabled(bool enabled);

private:
    void didUpdateToLocation(const QGeoPositionInfo &info);

    PositionHandler m_handler;
    SourceFactory m_factory;
    QGeoPositionInfoSource *m_source = nullptr;
    QTimer *m_stopTimer;
    bool m_updating = false;
};
