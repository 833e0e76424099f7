#pragma once

#include <QString>
#include <atomic>

// One text held by many records at once. A big log repeats a few tens of
// thousands of values (own call, band, mode, country, a station's name) over
// a million contacts; each record then keeps a pointer to the one shared
// text instead of a QString of its own. Immutable once made, counted
// atomically, so records on any thread may hold and drop it.
class QSOSharedText
{
public:
    // A new text with one reference, the caller's.
    static QSOSharedText *create(QString text) { return new QSOSharedText(std::move(text)); }

    QSOSharedText(const QSOSharedText &) = delete;
    QSOSharedText &operator=(const QSOSharedText &) = delete;

    const QString &text() const { return m_text; }
    void retain() const { m_references.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    explicit QSOSharedText(QString text)
        : m_text(std::move(text))
    {
    }
    ~QSOSharedText() = default;

    mutable std::atomic<quint32> m_references{1};
    const QString m_text;
};
