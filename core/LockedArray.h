#pragma once

#include "platform/DebugLog.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <concepts>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <utility>

// A list with its own recursive lock: producers and consumers on different
// threads share one through the queue and stack operations. The housekeeping
// operations (bounded history, shuffling, unique-text lists) take the same
// lock, so any mix of calls is safe.
template <typename T>
class LockedArray
{
public:
    LockedArray() = default;
    LockedArray(std::initializer_list<T> items) : m_items(items) {}
    explicit LockedArray(QList<T> items) : m_items(std::move(items)) {}
    LockedArray(const LockedArray &other) : m_items(other.items()) {}
    LockedArray &operator=(const LockedArray &other)
    {
        if (this != &other) {
            QList<T> copy = other.items();
            std::lock_guard<std::recursive_mutex> guard(m_mutex);
            m_items = std::move(copy);
        }
        return *this;
    }

    // Appends at the back; queuePop takes from the front.
    void queuePush(T item) { append(std::move(item)); }
    std::optional<T> queuePop()
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (m_items.isEmpty())
            return std::nullopt;
        return m_items.takeFirst();
    }

    // Appends at the back; stackPop takes from the back.
    void stackPush(T item) { append(std::move(item)); }
    std::optional<T> stackPop()
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (m_items.isEmpty())
            return std::nullopt;
        return m_items.takeLast();
    }

    // Keeps the newest count elements. Removes by position, so a kept element
    // equal to a dropped one stays.
    void removeOldestAfterCount(qsizetype count)
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (count < 0)
            count = 0;
        if (m_items.size() > count)
            m_items.remove(0, m_items.size() - count);
    }

    // Unbiased in-place shuffle (Fisher-Yates).
    LockedArray &randomizedSort()
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        for (qsizetype i = m_items.size(); i >= 2; --i) {
            const qsizetype j = qsizetype(QRandomGenerator::global()->bounded(quint64(i)));
            m_items.swapItemsAt(i - 1, j);
        }
        return *this;
    }

    void addStringIfNeeded(const QString &text)
        requires std::same_as<T, QString>
    {
        if (text.isEmpty()) {
            debugLog(QStringLiteral("addStringIfNeeded:null string"));
            return;
        }
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        if (!m_items.contains(text))
            m_items.append(text);
    }

    void removeStringIfPresent(const QString &text)
        requires std::same_as<T, QString>
    {
        if (text.isEmpty())
            return;
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_items.removeAll(text);
    }

    LockedArray &removeLinesShorterThan(qsizetype length)
        requires std::same_as<T, QString>
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_items.removeIf([length](const QString &line) { return line.size() < length; });
        return *this;
    }

    void append(T item)
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_items.append(std::move(item));
    }

    // A copy taken under the lock.
    QList<T> items() const
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return m_items;
    }

    qsizetype count() const
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return m_items.size();
    }
    bool isEmpty() const { return count() == 0; }

    void clear()
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_items.clear();
    }

    // Runs f on the list itself while holding the lock, for the few callers
    // that need several steps as one.
    template <typename F>
    decltype(auto) withLock(F &&f)
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        return std::forward<F>(f)(m_items);
    }

private:
    mutable std::recursive_mutex m_mutex;
    QList<T> m_items;
};
