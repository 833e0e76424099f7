/*
 * Stands in for a real radio in the listener tests: queries return values the test has set, and
 * each queued set call is written as one line of text to a list. Set calls do not change the
 * values that queries return. Numbers and flags are atomic, while the mode and the list share one
 * mutex.
 */
#pragma once

#include "integration/listeners/DXLabRadio.h"

#include <QStringList>
#include <atomic>
#include <mutex>

// A radio with settable state that records what the server asks of it. The
// server calls it from its socket queue while the test reads it.
class FakeDXLabRadio : public DXLabRadio
{
public:
    bool radioConnected() const override { return connected; }
    bool radioDebug() const override { return false; }
    QString radioMappedUSBDMode() const override { return QStringLiteral("PKTUSB"); }
    QString radioMappedLSBDMode() const override { return QStringLiteral("PKTLSB"); }
    double currentRxMhz() const override { return rxMhz; }
    double currentTxMhz() const override { return txMhz; }
    QString currentRadioMode() const override
    {
        std::lock_guard lock(m_mutex);
        return mode;
    }
    int radioInSplit() const override { return split; }
    int radioInTransmit() const override { return transmit; }

    // Six decimals give a fixed text to compare with: 14.074 is recorded as "freq 14.074000".
    void setFrequencyMHzQueued(double megahertz) override { record(QStringLiteral("freq %1").arg(megahertz, 0, 'f', 6)); }
    void setTxFrequencyMHzQueued(double megahertz) override { record(QStringLiteral("txfreq %1").arg(megahertz, 0, 'f', 6)); }
    void setModeWithStringQueued(const QString &m) override { record(QStringLiteral("mode %1").arg(m)); }
    void queueFrequencyAndModeString(double megahertz, const QString &m) override
    {
        record(QStringLiteral("freqmode %1 %2").arg(megahertz, 0, 'f', 6).arg(m));
    }
    void setPTTQueued(const QString &state) override { record(QStringLiteral("ptt %1").arg(state)); }

    // Returns a copy made under the lock, so the test can go through it while the server adds
    // more.
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // For the test's own use: it changes the mode that queries see and records nothing, unlike
    // setModeWithStringQueued.
    void setMode(const QString &m)
    {
        std::lock_guard lock(m_mutex);
        mode = m;
    }

    std::atomic<bool> connected{true};
    std::atomic<double> rxMhz{14.074};
    std::atomic<double> txMhz{14.075};
    std::atomic<int> split{0};
    std::atomic<int> transmit{0};

private:
    void record(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.append(call);
    }
    // Mutable because const functions lock it too.
    mutable std::mutex m_mutex;
    QString mode = QStringLiteral("USB");
    QStringList m_calls;
};
