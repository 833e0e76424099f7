#pragma once

#include <memory>
#include <mutex>
#include <utility>

// A read-only value that a loader builds aside and swaps in whole. Readers
// copy the pointer and keep using what they got, so a reload never changes a
// container under a reader's feet; the old value dies with its last reader.
template <typename T>
class PublishedValue
{
public:
    using Ptr = std::shared_ptr<const T>;

    explicit PublishedValue(Ptr initial = std::make_shared<const T>())
        : m_value(std::move(initial))
    {
    }
    PublishedValue(const PublishedValue &) = delete;
    PublishedValue &operator=(const PublishedValue &) = delete;

    Ptr load() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_value;
    }

    void store(Ptr value)
    {
        // The previous value is released outside the mutex: freeing a large
        // list must not hold up readers.
        Ptr previous;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            previous = std::exchange(m_value, std::move(value));
        }
    }

private:
    mutable std::mutex m_mutex;
    Ptr m_value;
};
