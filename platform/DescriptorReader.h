#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

// A thread that reads a descriptor as bytes arrive and hands on each read,
// until it is stopped or the stream ends. The thread waits in poll on the
// descriptor and on an eventfd of its own, so stop wakes it at once however
// quiet the device is, and joins it: nothing is delivered once stop returns.
class DescriptorReader
{
public:
    // How the stream ended by itself.
    enum class End {
        Closed,      // end of stream, or the far side hung up
        DeviceError, // the descriptor reported an error but no hang-up
        Invalid,     // the descriptor is not open (poll said so)
        ReadFailed,  // read failed; the error text says why
        WaitFailed,  // poll failed; the error text says why
    };
    using Received = std::function<void(const QByteArray &bytes)>;
    using Ended = std::function<void(End end, const QString &error)>;

    // Each delivery holds at most bufferSize bytes.
    explicit DescriptorReader(int bufferSize);
    ~DescriptorReader();
    DescriptorReader(const DescriptorReader &) = delete;
    DescriptorReader &operator=(const DescriptorReader &) = delete;

    // Stops a running thread first. received and ended run on the reader's
    // thread; ended at most once and never after stop. False when fd is
    // negative or no eventfd could be made.
    bool start(int fd, Received received, Ended ended);
    // Waits for the thread; call it from any thread but the reader's own.
    // True when a thread was stopped.
    bool stop();
    // Started and not stopped yet (it may have ended by itself). Safe from
    // any thread: a window may ask while another thread starts or stops it.
    bool running() const { return m_running.load(); }

private:
    void run(int fd, int wakeFd);

    const int m_bufferSize;
    Received m_received;
    Ended m_ended;
    std::thread m_thread;
    int m_wakeFd = -1;
    std::atomic<bool> m_running{false};
};
