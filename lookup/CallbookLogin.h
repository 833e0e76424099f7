#pragma once

#include "platform/URLSession.h"

#include <QUrl>
#include <functional>
#include <memory>

class LookupDispatcher;

// The login request of a callbook that hands out session keys: like a
// lookup it starts on the lookup queue through the callbook session and is
// timed, but it is not counted unless the service asks so, and its answer
// goes to the client's own login step on the main queue.
class CallbookLogin
{
public:
    using Done = std::function<void(const URLSession::Reply &reply)>;

    explicit CallbookLogin(LookupDispatcher &dispatcher);
    ~CallbookLogin();
    CallbookLogin(const CallbookLogin &) = delete;
    CallbookLogin &operator=(const CallbookLogin &) = delete;

    // done runs on the main queue, only while this lives.
    void send(const QUrl &url, bool counted, Done done);

private:
    LookupDispatcher &m_dispatcher;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
