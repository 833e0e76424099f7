#pragma once

#include <QtGlobal>

// Proof that a job holds the log's busy mark. Only LogBusyFlag makes valid
// ones; the job passes its token to the log operations it runs under the mark
// and hands it back to release the mark. An empty token holds nothing.
class LogBusyToken
{
public:
    LogBusyToken() = default;

    bool isValid() const { return m_id != 0; }
    explicit operator bool() const { return isValid(); }
    quint64 id() const { return m_id; }

    friend bool operator==(const LogBusyToken &, const LogBusyToken &) = default;

private:
    friend class LogBusyFlag;
    explicit LogBusyToken(quint64 id) : m_id(id) {}

    quint64 m_id = 0;
};
