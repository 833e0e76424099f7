#pragma once

#include "sdr/link/SdrNotification.h"

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The SDR client's in-process notification centre. Observers register for a
// name (or for every name with an empty one) and are called on the main queue:
// the client's threads post from wherever they run, and whoever listens —
// the rig controller's FlexRadio port, windows — reads the radio's state there.
//
// An observer is removed by its token; one removed while a post is on its way
// is not called.
class SdrNotificationCenter
{
public:
    using Observer = std::function<void(const SdrNotification &)>;
    using Token = int;

    // The one centre of the process.
    static SdrNotificationCenter &defaultCenter();

    Token addObserver(const QString &name, Observer observer);
    void removeObserver(Token token);

    // Queues the notification on the main queue, after the delay when one is given.
    void post(SdrNotification notification,
              std::chrono::milliseconds delay = std::chrono::milliseconds::zero());

private:
    void deliver(const SdrNotification &notification);

    std::mutex m_mutex; // guards the observers; never held while one runs
    std::map<Token, std::pair<QString, std::shared_ptr<Observer>>> m_observers;
    Token m_nextToken = 1;
};
