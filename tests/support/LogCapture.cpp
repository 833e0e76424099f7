/*
 * Gathers debug-log lines through a sink that stays registered for the object's lifetime. The
 * mutex guards the list, so lines may arrive from other threads while a test reads it.
 */
#include "tests/support/LogCapture.h"

#include "platform/DebugLog.h"

LogCapture::LogCapture()
{
    // The sink holds this, so the destructor has to remove it before the object goes.
    m_handle = DebugLog::addSink([this](const QString &line) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.append(line);
    });
}

LogCapture::~LogCapture() { DebugLog::removeSink(m_handle); }

QStringList LogCapture::lines() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lines;
}

// Takes no lock here: count locks, and a std::mutex must not be locked twice by one thread.
bool LogCapture::contains(const QString &text) const { return count(text) > 0; }

bool LogCapture::hasLineStartingWith(const QString &prefix) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const QString &line : m_lines)
        if (line.startsWith(prefix))
            return true;
    return false;
}

int LogCapture::count(const QString &text) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    int n = 0;
    for (const QString &line : m_lines)
        if (line.contains(text))
            ++n;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.clear();
}
