// The Icom family's status poll: the frequency and the mode decide whether
// the poll succeeded; the other queries fill what the model allows and
// leave a field as it was when their reply is short, wrong or missing.

#include "rig/serial/IcomCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/serial/SerialRadioPort.h"

#include <cerrno>
#include <cmath>

namespace {

constexpr std::uint8_t splitCommand = 0x0F;
constexpr std::uint8_t modeCommand = 0x04;
constexpr std::uint8_t extendedCommand = 0x1A;
constexpr std::uint8_t levelCommand = 0x14;
constexpr std::uint8_t meterCommand = 0x15;
constexpr std::uint8_t transmitCommand = 0x1C;
constexpr std::uint8_t on = 0x01;
// The modes whose data switch the radio reports separately.
constexpr int lsbDataMode = 8, usbDataMode = 13;

} // namespace

// Works on a copy of the report and hands it back at the end, so a poll that fails on frequency or
// mode leaves the caller's report unchanged. Both failures set ETIMEDOUT in m_lastError; a radio
// that is not an Icom returns false with the error at 0.
bool IcomCommandSet::getRadioReport(RigReport &report)
{
    m_lastError = 0;
    if (!m_icom.load())
        return false;
    // Local copies, so that every step of one poll goes by the same model and capabilities.
    const IcomModel radio = model();
    const RadioCapabilities can = capabilities();
    RigReport fresh = report;
    // Reply lengths count the whole CI-V frame: FE FE, two addresses, command, subcommand, data
    // and FD make 8. The data byte is therefore at index 6, or at 5 where a command has no
    // subcommand.
    if (radio.asksMainBand() && ask(QByteArray::fromHex("07D2"), IcomFrames::selectVfoOrBand, 8))
        fresh.VFONumber = mBuffer.at(6) == on ? '1' : '0';
    // Zero stands for no answer. The frequency has to be in the copy before readSplit, which uses
    // it as the other VFO's frequency when split is off.
    const std::uint64_t hertz = icomGetFrequency();
    if (hertz == 0) {
        if (debug())
            debugLog(QStringLiteral("getRadioReport:no frequency reply"));
        m_lastError = ETIMEDOUT;
        m_port.readUnsolicited();
        return false;
    }
    fresh.setRxCycles(hertz);
    if (can.mAlternateVFOReadSupported)
        readSplit(fresh);
    if (!readMode(fresh, radio)) {
        m_lastError = ETIMEDOUT;
        m_port.readUnsolicited();
        return false;
    }
    fresh.reportAvailable = true;
    // Must follow readMode, because it turns the plain sideband mode found there into its data
    // variant.
    if (radioHasMode(lsbDataMode) || radioHasMode(usbDataMode))
        readDataMode(fresh, radio);
    if (radio.hasSecondReceiver() && can.mSecondReceiverSupported
        && ask(QByteArray::fromHex("07C2"), IcomFrames::selectVfoOrBand, 8))
        fresh.secondReceiver = mBuffer.at(6) == on ? '1' : '0';
    if (can.mSMeterSupported)
        readSMeter(fresh, radio);
    if (can.mReportPowerSupported)
        readPower(fresh, radio);
    if (can.mVolumeAndSquelchSupported)
        readVolumeAndSquelch(fresh, radio);
    readTransmit(fresh, can);
    report = fresh;
    return true;
}

void IcomCommandSet::readSplit(RigReport &report)
{
    if (!ask(QByteArray(1, char(splitCommand)), splitCommand, 7))
        return;
    // Any value but 01 counts as no split, and the alternate frequency then mirrors the receive
    // frequency, as number and as text.
    if (mBuffer.at(5) != on) {
        report.splitStatus = '0';
        report.setAltCycles(report.rxCycles);
        const QByteArray text = QByteArray::number(report.rxCycles);
        RigReport::setText(report.altCyclesStr, text.constData(), std::size_t(text.size()));
        return;
    }
    report.splitStatus = '1';
    // A zero answer leaves the alternate frequency as it was, though split is already marked as
    // on.
    if (const std::uint64_t other = icomGetAlternateVFO(report)) {
        report.setAltCycles(other);
        const QByteArray text = QByteArray::number(other);
        RigReport::setText(report.altCyclesStr, text.constData(), std::size_t(text.size()));
    }
}

bool IcomCommandSet::readMode(RigReport &report, const IcomModel &radio)
{
    if (!ask(QByteArray(1, char(modeCommand)), modeCommand, radio.modeReply))
        return false;
    report.currentMode = IcomFrames::modeOfByte(mBuffer.at(5), report.currentMode);
    // An 8-byte reply has the filter byte after the mode; models with a shorter reply have no
    // filter to store here.
    if (radio.modeReply == 8)
        storeFilter(report.currentMode, mBuffer.at(6));
    return true;
}

void IcomCommandSet::readDataMode(RigReport &report, const IcomModel &radio)
{
    QByteArray query(1, char(extendedCommand));
    query.append(char(radio.dataSubCommand));
    if (!ask(query, extendedCommand, radio.dataReply) || mBuffer.at(6) != on)
        return;
    // Mode 7 becomes 8 and 12 becomes 13; other modes stay as they are even with the data switch
    // on. The change comes before storeFilter so that the filter is filed under the data mode.
    if (report.currentMode == 7)
        report.currentMode = lsbDataMode;
    else if (report.currentMode == 12)
        report.currentMode = usbDataMode;
    if (radio.dataReply == 9)
        storeFilter(report.currentMode, mBuffer.at(7));
}

void IcomCommandSet::readSMeter(RigReport &report, const IcomModel &radio)
{
    // The meter is read when 1501, the squelch status, answers 01. With the squelch closed the
    // report keeps its last S-meter value.
    if (!ask(QByteArray::fromHex("1501"), meterCommand, 8) || mBuffer.at(6) != on)
        return;
    if (!ask(QByteArray::fromHex("1502"), meterCommand, 9))
        return;
    int level = IcomFrames::levelAt(mBuffer, 6);
    // Raising the level to at least 46 first keeps the result from going negative before the
    // unsigned conversion: 30 gives 0 and 166 gives 120, which the model's factor then scales.
    if (radio.sMeterOffset)
        level = std::max(level, 46) - 46;
    report.sMeter = std::uint32_t(std::lround(level * radio.sMeterFactor));
}

// Unlike the other readings, a missing reply overwrites the old value, with 10 on the isXieGu
// models and 0 elsewhere. A level of 255 stands for the model's full powerScaleWatts, so 51 on a
// 100 W scale gives 20 W.
void IcomCommandSet::readPower(RigReport &report, const IcomModel &radio)
{
    if (ask(QByteArray::fromHex("140A"), levelCommand, 9))
        report.power = IcomFrames::levelAt(mBuffer, 6) * radio.powerScaleWatts / 255.0;
    else
        report.power = radio.isXieGu() ? 10.0 : 0.0;
}

void IcomCommandSet::readVolumeAndSquelch(RigReport &report, const IcomModel &radio)
{
    if (ask(QByteArray::fromHex("1401"), levelCommand, 9))
        report.volume = IcomFrames::levelAt(mBuffer, 6);
    // These models are not asked for squelch, so that field keeps its earlier value.
    if (radio.isXieGu())
        return;
    if (ask(QByteArray::fromHex("1403"), levelCommand, 9))
        report.squelch = IcomFrames::levelAt(mBuffer, 6);
}

void IcomCommandSet::readTransmit(RigReport &report, const RadioCapabilities &can)
{
    // Set before asking, so that a missing reply, or a model without software PTT, reads as
    // receiving.
    report.RXTX = '0';
    if (can.mCanDoSoftwarePTT && ask(QByteArray::fromHex("1C00"), transmitCommand, 8) && mBuffer.at(6) == on)
        report.RXTX = '1';
}
