/*
 * Sends a callbook's login request from the lookup queue and hands the reply to the caller's step
 * on the main queue. Failed replies are passed on too, so done must check the reply itself.
 */
#include "lookup/CallbookLogin.h"

#include "lookup/LookupDispatcher.h"
#include "platform/DispatchQueue.h"

#include <QNetworkRequest>

CallbookLogin::CallbookLogin(LookupDispatcher &dispatcher)
    : m_dispatcher(dispatcher)
{
}

CallbookLogin::~CallbookLogin() = default;

void CallbookLogin::send(const QUrl &url, bool counted, Done done)
{
    if (counted)
        m_dispatcher.countInternetLookup();
    const std::weak_ptr<int> alive = m_alive;
    m_dispatcher.lookupQueue()->async([this, alive, url, done = std::move(done)] {
        if (!alive.lock())
            return;
        const qint64 start = m_dispatcher.startRoundTripTimer();
        m_dispatcher.session().dataTask(QNetworkRequest(url), [this, alive, done, start](const URLSession::Reply &reply) {
            DispatchQueue::main()->async([this, alive, done, start, reply] {
                // Checked again because the object may have been destroyed while the request was
                // under way; done is then dropped.
                if (!alive.lock())
                    return;
                m_dispatcher.endRoundTripTimer(start);
                done(reply);
            });
        });
    });
}
