#pragma once

#include <QByteArray>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

class NamedLock;

// The radio read channel: a thread that appends every byte arriving on the
// radio's descriptor to the 8192-byte receive buffer, under the rig
// controller's receive-buffer lock, while the CAT reader takes bytes from the
// front under the same lock. A buffer that fills up is emptied and the
// overrun logged, so a babbling port can never block the reader.
class RadioReadChannel
{
public:
    static constexpr int bufferSize = 8192;
    static constexpr std::chrono::milliseconds lockDeadline{500};

    explicit RadioReadChannel(NamedLock &serialReadThreadBusy);
    ~RadioReadChannel();
    RadioReadChannel(const RadioReadChannel &) = delete;
    RadioReadChannel &operator=(const RadioReadChannel &) = delete;

    // Starts reading the descriptor; false (logged) when it is not open.
    bool startSerialReadChannel(int fd);
    void stopSerialReadChannel();
    // Holds the channel while someone reads the descriptor directly; what
    // is buffered stays.
    void suspend();
    bool resume(int fd);
    bool isRunning() const { return m_thread.joinable(); }
    // The channel ended by itself: the device went away or failed.
    bool hasEnded() const { return m_ended.load(); }

    // Takes up to max bytes from the front of the buffer; empty when none
    // are there or the lock timed out.
    QByteArray take(int max);
    // Empties the buffer; answers the bytes dropped.
    int discard();
    int bufferedCount();
    // Every byte that reached the buffer since the channel was made, taken
    // or not: with the peer's own count it tells whether a reply is still on
    // its way.
    qint64 bytesArrived() const { return m_arrived.load(); }

private:
    bool startThread(int fd);
    void stopThread();
    void run(int fd, int wakeFd);
    void deliver(const std::uint8_t *bytes, int length);

    NamedLock &m_lock;
    std::array<std::uint8_t, bufferSize> serial_radio_buffer{};
    int serial_thread_read_count = 0;
    std::thread m_thread;
    int m_wakeFd = -1;
    std::atomic<bool> m_ended{false};
    std::atomic<qint64> m_arrived{0};
};
