#pragma once

#include <QString>
#include <atomic>

// The login dialogue's two prompt tests. The flags are armed and tested on
// the telnet buffer queue and on the main thread, so they are atomics; each
// prompt is answered at most once per arming.
class ClusterPrompts
{
public:
    enum class Reply { none, sendCallSign, sendPassword };

    static bool isLoginPrompt(const QString &line);
    static bool isPasswordPrompt(const QString &line);

    // A new connection: nothing armed, no spot line seen.
    void reset();
    // The first open-completed event arms the login prompt.
    void armLoginPrompt() { m_waitingForLoginPrompt = true; }
    // The call has been sent: a password prompt may follow, with a password held.
    void armPasswordPrompt(bool passwordHeld);

    // Tests one line (the password first, then the login); a prompt found
    // disarms itself. A password prompt counts only before the first spot
    // line, so a spot comment asking for a "password:" is never answered.
    Reply test(const QString &line);

    bool waitingForLoginPrompt() const { return m_waitingForLoginPrompt; }
    bool waitingForPasswordPrompt() const { return m_waitingForPasswordPrompt; }

private:
    std::atomic<bool> m_waitingForLoginPrompt{false};
    std::atomic<bool> m_waitingForPasswordPrompt{false};
    std::atomic<bool> m_spotLineSeen{false};
};
