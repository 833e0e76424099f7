#pragma once

#include "rig/core/RadioCapabilities.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/TextCommandSet.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

// What the smaller serial families (Icom PCR, Ten-Tec, AOR, JRC, Drake,
// Racal, Alinco, Collins) share besides sending and asking: the selected
// model and what it may be asked, the mode, frequency and VFO last set or
// polled (their tuning commands carry the mode, their mode commands may
// re-send the frequency), and a poll that changes the rig report only when
// the radio's main reply was taken whole.
class SerialFamilyCommandSet : public TextCommandSet
{
public:
    void selectModel(int radioType) override;
    bool pollsSelectedModel() const override { return radioType() >= 0; }
    bool getRadioReport(RigReport &report) override;
    void setHertz(quint64 hertz) override;
    void setModeNumeric(int mode) override;
    void setVFO(char vfo) override;
    void setSplit(bool) override {}
    void setVFOBwithVFOA() override {}
    void setCapabilities(const RadioCapabilities &capabilities) override;
    bool canTune(double megahertz) const override;
    // None of these radios has a clock to set.
    void setTime(bool) override {}
    void sendRaw(const QByteArray &bytes) override;

    // Reply fields, positions counted from 1 as the radios' manuals do.
    // The decimal number of the characters first ... last: leading spaces
    // skipped, ending at the first non-digit; none without a digit.
    static std::optional<std::uint64_t> decimalAt(const QByteArray &reply, int first, int last);
    // The same with a fraction allowed.
    static std::optional<double> numberAt(const QByteArray &reply, int first, int last);
    // Hexadecimal digits only; none otherwise.
    static std::optional<std::uint32_t> hexAt(const QByteArray &reply, int first, int last);
    // The byte at the position; 0 past the end.
    static char at(const QByteArray &reply, int position);
    // Halves away from zero.
    static long roundHalfAway(double value);

protected:
    SerialFamilyCommandSet(SerialRadioPort &port, std::initializer_list<RadioFamily> families);

    // The model's status poll into a copy of the report; true when the
    // main reply was taken.
    virtual bool poll(const RadioCapabilities &can, RigReport &report) = 0;
    virtual void tune(quint64 hertz) = 0;
    virtual void sendMode(int mode) = 0;
    virtual void sendVFO(char) {}
    // A new model starts with the family's own state at its defaults.
    virtual void modelChanged() {}

    // -1 when the selected model is not of this family.
    int radioType() const { return m_radioType.load(); }
    RadioCapabilities capabilities() const;
    int mode() const { return m_mode.load(); }
    quint64 hertz() const { return m_hertz.load(); }
    char vfo() const { return m_vfo.load(); }
    bool debug();

    QByteArray read(int count, int timeoutSixtieths);
    void drain();
    void pause(double seconds);
    // Why a poll's reply was not taken: logged once until the radio answers
    // again, so a silent radio does not fill the log at every poll.
    void notTaken(const QString &why);

private:
    std::vector<RadioFamily> m_families;
    std::atomic<int> m_radioType{-1};
    mutable std::mutex m_capabilitiesMutex;
    RadioCapabilities m_capabilities; // under m_capabilitiesMutex
    std::atomic<int> m_mode{1};
    std::atomic<quint64> m_hertz{0};
    std::atomic<char> m_vfo{'0'};
    QString m_lastNotTaken;
};
