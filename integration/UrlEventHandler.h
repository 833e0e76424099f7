#pragma once

#include "platform/DispatchQueue.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class UrlEventHost;

// Links of the program's own scheme, "vlmr://tune", "lookup", "dxpedition"
// and "ptt", handed over by the desktop (or a second start). The request is
// found by a prefix test on the whole text. A tune waits on the background
// queue until the radio side has started, then tunes the radio or, without
// one, shows the frequency and mode in the entry panel. Main thread.
class UrlEventHandler
{
public:
    UrlEventHandler(UrlEventHost &host, DispatchQueuePtr backgroundQueue);
    ~UrlEventHandler();
    UrlEventHandler(const UrlEventHandler &) = delete;
    UrlEventHandler &operator=(const UrlEventHandler &) = delete;

    void handleURLEvent(const QString &urlString);
    // What one unready check of the tune job does instead of sleeping 0.1 s.
    void setWaitPause(std::function<void()> pause);

private:
    void handleTune(const QString &urlString, const QString &frequency, const QString &mode, const QString &power,
                    const QString &splitKhz);
    void handlePtt(const QString &state);
    void tuneJob(const QString &urlString, const QString &frequency, const QString &givenMode, const QString &mode,
                 const QString &split, const QString &power);
    void onMainQueue(std::function<void()> job);

    UrlEventHost &m_host;
    DispatchQueuePtr m_background;
    std::function<void()> m_pause;
    std::shared_ptr<std::atomic_bool> m_gone = std::make_shared<std::atomic_bool>(false);
};
