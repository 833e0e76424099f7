#pragma once

// Raises the calling thread to real-time scheduling for as long as it lives,
// where the system allows it, and restores the thread's own policy after.
// On a busy machine a normal thread waits milliseconds for the processor
// after each sleep, which operators hear as uneven keying; where the raise
// is refused (no real-time rights) keying runs at the normal priority.
class KeyingPriority
{
public:
    KeyingPriority();
    ~KeyingPriority();
    KeyingPriority(const KeyingPriority &) = delete;
    KeyingPriority &operator=(const KeyingPriority &) = delete;

    bool raised() const { return m_raised; }

private:
    bool m_raised = false;
    int m_policy = 0;
    int m_priority = 0;
};
