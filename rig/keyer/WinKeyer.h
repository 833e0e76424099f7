#pragma once

#include "rig/keyer/WinKeyerReadChannel.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class WinKeyerHost;

// A K1EL WinKeyer on the PTT/keyer port: the start-up handshake, the read
// channel that decodes what the keyer sends back (status, speed pot, echo),
// the batches of text, buffered speed changes, cancel and the host close.
class WinKeyer
{
public:
    // The handshake's waits; tests shorten those that only pass on a silent
    // keyer.
    struct Timing
    {
        std::chrono::milliseconds resyncPause{100};
        std::chrono::milliseconds echoWait{2000};
        std::chrono::milliseconds emptyReadPause{25};
        std::chrono::milliseconds versionWait{2000};
        std::chrono::milliseconds setupPause{50};
    };

    explicit WinKeyer(WinKeyerHost &host);
    WinKeyer(WinKeyerHost &host, Timing timing);
    ~WinKeyer();
    WinKeyer(const WinKeyer &) = delete;
    WinKeyer &operator=(const WinKeyer &) = delete;

    // Blocks up to about 4 s: never on the main thread. Answers false when
    // the port is not usable or the keyer does not answer the echo test or
    // the host open; on success the read channel runs and the speed is
    // queued.
    bool initWKUSB(int savedWordsPerMinute);
    void startWKUSBChannel();
    void stopWKUSBChannel();
    // One batch of the keyer; false when nothing was written (the batch is
    // then over).
    bool sendWKUSBCW(const QString &text);
    void setWKUSBSpeedQueued(int wordsPerMinute);
    // Cancel: the keyer's buffer is cleared and its speed set again.
    void clearBuffer();
    // Stops the read channel and closes the host link; the port stays open.
    void closeWKUSB();
    bool busy() const { return wkusb_busy.load(); }
    int speed() const { return m_speed.load(); }
    bool channelRunning() const { return m_channel.running(); }

    // The writer of the WinKeyer and of the port router's WinKey channel:
    // the text with merged prosigns to the descriptor. False when nothing
    // was written (empty or overlong text, no descriptor, a failed write).
    static bool sendK1EL(const QString &text, int fd);
    // Writes all the bytes to a non-blocking descriptor (a slow keyer port
    // may take them in parts).
    static bool writeAll(int fd, const QByteArray &bytes);

private:
    bool writeToKeyer(const QByteArray &bytes);
    int readByte(std::chrono::milliseconds wait);
    void processDelivery(const QByteArray &bytes);
    void channelEnded(const QString &error);
    void noteSent(const QByteArray &bytes);
    void noteEchoed(char character);

    WinKeyerHost &m_host;
    // Queued speed changes do nothing once the keyer is gone, and one that
    // is running holds the keyer's end until it is done: a check alone could
    // pass just before the keyer goes.
    struct Liveness
    {
        std::mutex mutex;
        bool alive = true;
    };
    std::shared_ptr<Liveness> m_liveness = std::make_shared<Liveness>();
    Timing m_timing;
    WinKeyerReadChannel m_channel;
    std::atomic<bool> wkusb_busy{false};
    std::atomic<int> m_speed{24};
    // What was written and not yet echoed back as keyed: shown when the
    // keyer goes away in the middle of a batch.
    std::mutex m_unkeyedMutex;
    QByteArray m_unkeyed;
};
