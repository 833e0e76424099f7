#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

// One picture request of the entry panel, run to its end on the calling
// queue: only http and https addresses are fetched, the body is cut off above
// a size limit, and a server that stalls is given up after the medium time-out
// (30 s without a byte, 45 s in all).
struct PictureDownload
{
    struct Reply
    {
        QByteArray data;
        QString error; // empty on success
    };
    using Fetch = std::function<Reply(const QUrl &url)>;

    struct Limits
    {
        std::chrono::milliseconds requestTimeout{30000};
        std::chrono::milliseconds resourceTimeout{45000};
        qint64 maxBodyBytes = 16 * 1024 * 1024;
    };

    static bool fetchable(const QUrl &url);
    // The fetch the panel uses unless it is given another.
    static Reply get(const QUrl &url, const Limits &limits);
    static Fetch fetcher();
    static Fetch fetcher(const Limits &limits);
};
