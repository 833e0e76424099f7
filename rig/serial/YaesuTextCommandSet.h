#pragma once

#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioCommandSet.h"
#include "rig/serial/TextCommandSet.h"
#include "rig/serial/YaesuTextModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>

class SerialRadioPort;

// The text command set of the Yaesu family (two letters, parameters, ";"),
// for the models YaesuTextModel groups. The status poll lives in
// YaesuTextStatusPoll.cpp; the mode characters, band codes and filter texts
// in YaesuTextModel. Other families are not polled.
class YaesuTextCommandSet : public TextCommandSet
{
public:
    // The clock the radio's clock is set from; the zone offset is the
    // system zone's at that moment.
    using Now = std::function<QDateTime()>;

    explicit YaesuTextCommandSet(SerialRadioPort &port, Now now = {});

    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return model().known(); }
    bool getRadioReport(RigReport &report) override;
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setSplit(bool on) override;
    void setVFO(char vfo) override;
    void setVFOBwithVFOA() override;
    void setVFOAwithVFOB() override;
    void setSecondReceiver(bool on) override;
    void setRadioVolume(int level259) override;
    void setRadioSquelch(int level259) override;
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override;
    void setTime(bool local) override;
    void sendRaw(const QByteArray &bytes) override;
    // "TX1;" or "TX0;".
    bool setRadioPTT(bool transmit) override;

    // Sets the group A radios' date, time and zone; the others have no clock.
    void yaesuSetTime(bool local);

    // The date and time commands (in UTC) and the zone command for a
    // moment and the zone's offset from UTC in seconds.
    static QList<QByteArray> clockCommands(const QDateTime &moment, int zoneOffsetSeconds);

private:
    YaesuTextModel model() const;
    RadioCapabilities capabilities() const;
    char vfo() const { return m_vfo.load(); }
    void sendFrequency(const YaesuTextModel &radio, quint64 hertz);
    void selectBand(const YaesuTextModel &radio, quint64 hertz);
    void copyVfo(const QByteArray &command);
    void sendLevel(const QByteArray &command, int level259);
    // The poll's steps after the status reply.
    bool readStatus(const YaesuTextModel &radio, RigReport &report);
    void readGroupA(const YaesuTextModel &radio, const RadioCapabilities &can, RigReport &report);
    void readGroupBOrC(const YaesuTextModel &radio, const RadioCapabilities &can, RigReport &report);
    void readTransmitting(RigReport &report);
    void readFilter(const YaesuTextModel &radio, RigReport &report);
    void readOtherVfo(int digits, RigReport &report);
    void readSMeter(const QByteArray &query, double divisor, RigReport &report);
    void readLevel(const QByteArray &query, std::int32_t &field);

    Now m_now;
    mutable std::mutex m_modelMutex;
    YaesuTextModel m_model;            // under m_modelMutex
    RadioCapabilities m_capabilities;  // under m_modelMutex
    std::atomic<char> m_vfo{'0'};
    // The band code last sent to a group A radio; -1 sends the next one.
    std::atomic<int> m_lastYaesuBand{-1};
};
