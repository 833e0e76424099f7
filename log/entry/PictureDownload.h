#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class URLSession;

// One picture request of the entry panel, run to its end on the calling queue
// (the picture download queue) over the panel's medium-time-out session: only
// http and https addresses are fetched, redirects never to a less safe scheme,
// and the session cuts off a body above its size limit and gives a stalled
// server up after its time-outs.
struct PictureDownload
{
    struct Reply
    {
        QByteArray data;
        QString error; // empty on success
    };
    using Fetch = std::function<Reply(const QUrl &url)>;

    static bool fetchable(const QUrl &url);
    // Waits for the session's answer at most its resource time-out and a margin.
    static Fetch sessionFetch(URLSession &session);
};
