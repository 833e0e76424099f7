#pragma once

#include "platform/DispatchQueue.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A session for HTTP(S) requests of one kind of job, with two time limits:
// the request time-out (how long the transfer may stand idle, restarted by
// every byte) and the resource time-out (how long the whole transfer may
// take). Nothing is cached: every request goes to the network and no answer
// is kept. The agent identification goes with each request that has none.
//
// Requests run on the session's own network thread, so any queue may start
// one; the completion runs on the session's serial completion queue. A
// non-2xx answer is an error, never data, and a body above the size limit is
// cut off and reported.
class URLSession
{
public:
    struct Configuration
    {
        std::chrono::milliseconds requestTimeout{60000};
        std::chrono::milliseconds resourceTimeout{604800000};
        QByteArray userAgent;
        qint64 maxBodyBytes = 64 * 1024 * 1024;
    };

    struct Reply
    {
        QUrl url;
        int status = 0;       // HTTP status, 0 when no answer came
        QByteArray data;
        QString error;        // empty on success
        bool timedOut = false;
        bool ok() const { return error.isEmpty(); }
    };
    using Completion = std::function<void(const Reply &reply)>;

    // label names the completion queue.
    URLSession(const QString &label, const Configuration &configuration);
    ~URLSession();
    URLSession(const URLSession &) = delete;
    URLSession &operator=(const URLSession &) = delete;

    const Configuration &configuration() const { return m_configuration; }
    const DispatchQueuePtr &completionQueue() const { return m_completionQueue; }

    // Starts the request at once: a GET, or a POST of the body when one is
    // given. The completion is called once, unless the session goes first.
    void dataTask(const QNetworkRequest &request, Completion completion,
                  std::optional<QByteArray> postBody = std::nullopt);

    // Stops every running request; their completions report the cancellation.
    void cancelAll();

    // The request as the session sends it: no cache, the idle limit, the agent.
    QNetworkRequest preparedRequest(const QNetworkRequest &request) const;

private:
    class Worker;
    Configuration m_configuration;
    DispatchQueuePtr m_completionQueue;
    std::unique_ptr<class QThread> m_thread;
    Worker *m_worker = nullptr; // lives on m_thread
};
