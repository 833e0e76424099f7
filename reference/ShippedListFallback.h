#pragma once

#include "reference/DataFileText.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <optional>

// The choice between the data folder's copy of a list and the copy shipped
// with the program. The data folder's copy is used when it reads well; when
// it is refused (unreadable, not text, no usable line) or holds fewer than
// leastSharePercent of the shipped copy's records (a truncated download:
// an update adds records far more often than it drops a tenth), the shipped copy is
// read instead and the caller's notice runs with the reason, so that a
// damaged update never leaves a list empty while a good one is at hand.
template <typename List>
class ShippedListFallback
{
public:
    // Reads one file; none when the file is refused (the reader logs why).
    using Reader = std::function<std::optional<List>(const QString &path)>;
    using Counter = std::function<qsizetype(const List &)>;
    using Notice = std::function<void(const QString &fileName, const QString &reason)>;

    // A data-folder list with less than this share of the shipped list's
    // records (and of its bytes) counts as cut off.
    static constexpr int leastSharePercent = 90;

    static std::optional<List> load(const ReferenceDataHost &host, const QString &fileName, const Reader &read,
                                    const Counter &count, const Notice &notice)
    {
        return load(DataFileText::readableDataPath(host, fileName), DataFileText::shippedPath(host, fileName), fileName,
                    read, count, notice);
    }

    // The same choice between two paths found by the caller; either may be
    // empty (no such file).
    static std::optional<List> load(const QString &updated, const QString &shipped, const QString &fileName,
                                    const Reader &read, const Counter &count, const Notice &notice)
    {
        if (updated.isEmpty())
            return shipped.isEmpty() ? std::nullopt : read(shipped);

        std::optional<List> list = read(updated);
        if (shipped.isEmpty() || (list && !smallerThanShare(QFileInfo(updated).size(), QFileInfo(shipped).size())))
            return list;
        std::optional<List> shippedList = read(shipped);
        if (!shippedList)
            return list;
        QString reason;
        if (!list) {
            reason = QStringLiteral("the data folder's copy could not be read");
        } else if (smallerThanShare(count(*list), count(*shippedList))) {
            reason = QStringLiteral("the data folder's copy holds %1 records, the shipped copy %2")
                         .arg(count(*list))
                         .arg(count(*shippedList));
        } else {
            return list;
        }
        notice(fileName, reason);
        return shippedList;
    }

private:
    static bool smallerThanShare(qint64 updated, qint64 shipped)
    {
        return updated * 100 < shipped * leastSharePercent;
    }
};
