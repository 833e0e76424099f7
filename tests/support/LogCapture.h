#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

// Collects the debug-log lines written while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &text) const;      // some line contains text
    bool hasLineStartingWith(const QString &prefix) const;
    int count(const QString &text) const;          // lines containing text
    void clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    int m_handle;
};
