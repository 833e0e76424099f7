#pragma once

#include <QObject>
#include <atomic>

// Remembers that the operator pressed Escape anywhere in the application, so
// long loops on other threads can stop when they next look.
class EscapeKeyWatcher : public QObject
{
    Q_OBJECT

public:
    explicit EscapeKeyWatcher(QObject *parent = nullptr);

    // True once per press: the press is used up by the first loop that sees it.
    bool takeEscapePress() { return m_escapePressed.exchange(false); }
    void notePress() { m_escapePressed = true; }
    // A job starting drops a press made before it (closing a menu or a
    // panel): that press was meant for something else.
    void forgetPress() { m_escapePressed = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::atomic<bool> m_escapePressed{false};
};
