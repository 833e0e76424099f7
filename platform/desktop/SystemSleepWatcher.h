#pragma once

#include <QObject>

// Tells when the computer is about to sleep and when it has woken, from
// logind's PrepareForSleep signal on the system bus. Without a system bus (or
// without logind) nothing is reported.
class SystemSleepWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SystemSleepWatcher(QObject *parent = nullptr);
    ~SystemSleepWatcher() override;

    // False when the system bus cannot be reached (the reason is logged).
    bool start();
    void stop();

signals:
    void willSleep();
    void didWake();

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool m_connected = false;
};
