#pragma once

#include <QString>

#include <atomic>
#include <memory>

// One SOTA summit with the log's count of QSOs made with a station on it.
// The texts are set once by the loader; the counts change at every recount,
// which writes them under sota_lock, and may be read outside it.
class Summit
{
public:
    QString summitCode;
    QString summitName;
    QString latitude;
    QString longitude;
    // The 6-character locator of the position, computed at load.
    QString grid;

    qint32 worked() const { return m_worked.load(std::memory_order_relaxed); }
    qint32 confirmed() const { return m_confirmed.load(std::memory_order_relaxed); }
    void setCounts(qint32 worked, qint32 confirmed) const;
    void resetValues() const { setCounts(0, 0); }

    bool validGeo() const;

private:
    // The record is shared read-only; only its counts move.
    mutable std::atomic<qint32> m_worked{0};
    mutable std::atomic<qint32> m_confirmed{0};
};

using SummitPtr = std::shared_ptr<const Summit>;
