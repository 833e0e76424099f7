#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class OnlineLogbooks;

// The all-confirmations command: fetches the confirmation reports of every
// online logbook that is set up, one after another (LoTW, eQSL, QRZ
// Logbook), waiting before each next one until the previous download and the
// log work it caused have ended, or its time limit has passed, and tells the
// operator when all are done. Waits are timers on the main queue, so nothing
// blocks; one run at a time. Main thread.
class AllConfirmations
{
public:
    struct Waits
    {
        std::chrono::milliseconds beforeFirst{1000};
        std::chrono::milliseconds pollStep{200};
        std::chrono::milliseconds serviceLimit{30000};
        std::chrono::milliseconds afterService{500}; // after LoTW and eQSL
        std::chrono::milliseconds beforeDone{1000};
    };

    // One service: whether it takes part (in use and its settings check
    // passed with batch 12), how its download starts, and its running mark.
    struct Service
    {
        QString downloadName; // "downloadLoTWReport", …
        std::function<bool()> takesPart;
        std::function<void()> download;
        std::atomic_bool *running = nullptr;
        bool pauseAfter = true;
    };

    // services in the order they run.
    AllConfirmations(OnlineLogbooks &logbooks, std::vector<Service> services);
    AllConfirmations(OnlineLogbooks &logbooks, std::vector<Service> services, Waits waits);
    ~AllConfirmations();
    AllConfirmations(const AllConfirmations &) = delete;
    AllConfirmations &operator=(const AllConfirmations &) = delete;

    void allConfirmations();
    bool running() const { return m_running; }

private:
    void runStep(size_t index);
    void wait(size_t index, std::chrono::steady_clock::time_point started);
    bool serviceDone(const Service &service) const;
    void finish();

    OnlineLogbooks &m_logbooks;
    std::vector<Service> m_services;
    Waits m_waits;
    std::vector<size_t> m_taking;
    bool m_running = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
