/*
 * Runs HTTP requests on a thread of its own and hands each result to its completion on a serial
 * queue. dataTask and cancelAll only queue a call to the worker, which starts the reply, gathers
 * its body and, in finish, turns the outcome into one Reply. The overall timeout, the size limit
 * and cancelling all end a reply by abort, so each leaves a mark first by which finish tells them
 * apart. The closing flag is atomic because the destructor sets it from another thread.
 */
#include "platform/URLSession.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

// Owns the network access manager on the session's thread and every reply
// it starts; a reply's state lives beside it until its completion is queued.
class URLSession::Worker : public QObject
{
public:
    // Built on the thread that makes the session; the manager is a child of the worker, so
    // moveToThread takes it along.
    Worker(const Configuration &configuration, DispatchQueuePtr completionQueue)
        : m_configuration(configuration)
        , m_completionQueue(std::move(completionQueue))
        , m_network(new QNetworkAccessManager(this))
    {
        // No cache of our own: the manager has none unless one is set.
        m_network->setCache(nullptr);
    }

    void start(const QNetworkRequest &request, const Completion &completion, const std::optional<QByteArray> &body)
    {
        // A present but empty body still makes a POST; only an absent one makes a GET.
        QNetworkReply *reply = body ? m_network->post(request, *body) : m_network->get(request);
        auto task = std::make_shared<Task>();
        task->completion = completion;
        // Limits the whole transfer and, as the reply's child, goes with it.
        auto *resourceTimer = new QTimer(reply);
        resourceTimer->setSingleShot(true);
        connect(resourceTimer, &QTimer::timeout, reply, [task, reply] {
            // The mark must come before abort, which emits finished: finish reads the mark.
            task->resourceTimedOut = true;
            reply->abort();
        });
        resourceTimer->start(std::chrono::milliseconds(m_configuration.resourceTimeout));
        connect(reply, &QNetworkReply::readyRead, reply, [this, task, reply] {
            task->data.append(reply->readAll());
            // Checked as data arrives, so an oversized answer stops early: with a limit of 1000
            // bytes, 1000 pass and 1001 abort.
            if (task->data.size() > m_configuration.maxBodyBytes) {
                task->tooLarge = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, task, reply] { finish(*task, reply); });
    }

    void cancelAll()
    {
        for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>()) {
            // Marked before the abort for finish to see. As finish only defers the reply's
            // deletion, the pointers left in the list stay valid.
            reply->setProperty("vellumarCancelled", true);
            reply->abort();
        }
    }

    std::atomic<bool> closing{false};

private:
    struct Task
    {
        Completion completion;
        QByteArray data;
        bool resourceTimedOut = false;
        bool tooLarge = false;
    };

    void finish(Task &task, QNetworkReply *reply)
    {
        reply->deleteLater();
        // Once the session is being destroyed, completions are dropped, not called.
        if (closing.load())
            return;
        // Bytes that came with the end may not have been read yet, so they are added and the limit
        // is checked again.
        if (!task.tooLarge && reply->isOpen()) {
            task.data.append(reply->readAll());
            task.tooLarge = task.data.size() > m_configuration.maxBodyBytes;
        }
        Reply result;
        result.url = reply->request().url();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool cancelled = reply->property("vellumarCancelled").toBool();
        // The transfer timeout set in preparedRequest ends with the same error as an abort made
        // here, so it is known by elimination: cancelled, but without a mark.
        const bool idleTimedOut = reply->error() == QNetworkReply::OperationCanceledError && !cancelled
                                  && !task.resourceTimedOut && !task.tooLarge;
        result.timedOut = task.resourceTimedOut || idleTimedOut;
        // The marks are tested before the general errors, which an abort also raises. Qt reports
        // an error for a status such as 404 too; leaving 300 and above to the last branch gives
        // "HTTP 404", while a refused connection, with status 0, gives errorString.
        if (task.tooLarge)
            result.error = QStringLiteral("answer larger than %1 bytes").arg(m_configuration.maxBodyBytes);
        else if (task.resourceTimedOut)
            result.error = QStringLiteral("no complete answer within %1 s")
                               .arg(double(m_configuration.resourceTimeout.count()) / 1000.0);
        else if (idleTimedOut)
            result.error = QStringLiteral("no answer within %1 s")
                               .arg(double(m_configuration.requestTimeout.count()) / 1000.0);
        else if (cancelled)
            result.error = QStringLiteral("cancelled");
        else if (reply->error() != QNetworkReply::NoError && (result.status < 300 || result.status == 0))
            result.error = reply->errorString();
        else if (result.status < 200 || result.status > 299)
            result.error = QStringLiteral("HTTP %1").arg(result.status);
        if (result.ok())
            result.data = std::move(task.data);
        m_completionQueue->async([completion = std::move(task.completion), result] { completion(result); });
    }

    Configuration m_configuration;
    DispatchQueuePtr m_completionQueue;
    QNetworkAccessManager *m_network;
};

URLSession::URLSession(const QString &label, const Configuration &configuration)
    : m_configuration(configuration)
    , m_completionQueue(DispatchQueue::createSerial(label))
    , m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(label);
    m_worker = new Worker(m_configuration, m_completionQueue);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

URLSession::~URLSession()
{
    // The cancellation and the worker's deletion both run on the worker's
    // thread, and this thread waits for them (through a mutex a thread
    // checker sees): once they ran nothing here touches the worker again, so
    // its end cannot race with the thread's own clean-up. The deferred
    // deletion runs before the thread finishes.
    m_worker->closing.store(true);
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    QMetaObject::invokeMethod(
        m_worker,
        [&, worker = m_worker] {
            worker->cancelAll();
            worker->deleteLater();
            // Notifying under the lock keeps the waiting destructor from leaving, and destroying
            // the condition, before notify_all returns.
            std::lock_guard lock(doneMutex);
            done = true;
            doneCondition.notify_all();
        },
        Qt::QueuedConnection);
    // The session must not be destroyed on the worker's own thread: only that thread can set done,
    // so the wait would not end.
    std::unique_lock lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
    lock.unlock();
    m_worker = nullptr;
    m_thread->quit();
    m_thread->wait();
}

QNetworkRequest URLSession::preparedRequest(const QNetworkRequest &request) const
{
    QNetworkRequest prepared(request);
    prepared.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    prepared.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // This limits the time without progress; the timer in start limits the total.
    prepared.setTransferTimeout(int(m_configuration.requestTimeout.count()));
    if (!prepared.header(QNetworkRequest::ContentTypeHeader).isValid())
        prepared.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (!m_configuration.userAgent.isEmpty() && !prepared.hasRawHeader("User-Agent"))
        prepared.setHeader(QNetworkRequest::UserAgentHeader, m_configuration.userAgent);
    return prepared;
}

void URLSession::dataTask(const QNetworkRequest &request, Completion completion, std::optional<QByteArray> postBody)
{
    const QNetworkRequest prepared = preparedRequest(request);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, prepared, completion = std::move(completion), body = std::move(postBody)] {
            worker->start(prepared, completion, body);
        },
        Qt::QueuedConnection);
}

void URLSession::cancelAll()
{
    // Queued behind earlier dataTask calls, so it reaches their requests too; those handed over
    // later are not cancelled.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->cancelAll(); }, Qt::QueuedConnection);
}
