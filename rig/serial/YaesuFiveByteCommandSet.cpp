/*
 * Turns requests for frequency, mode, VFO and split into five-byte commands whose last byte is the
 * opcode, and sends them through the serial port. Most setters take a copy of the selected model
 * and branch on its kind, because byte layouts, opcodes and acknowledgements differ between the
 * radios. The VFO kept in m_vfo steers which opcode or mode code later calls use; it is set by
 * setVFO and by a successful status poll, and selectModel resets it. Model and capabilities sit
 * behind a mutex, while VFO, channel and last error are atomics.
 */
#include "rig/serial/YaesuFiveByteCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RadioTuningRange.h"
#include "rig/serial/SerialRadioPort.h"

#include <cerrno>

namespace {

constexpr std::uint8_t setFrequency = 0x0A;
constexpr std::uint8_t setFrequencyVfoB = 0x8A;
constexpr std::uint8_t setMode = 0x0C;
constexpr std::uint8_t setModeFT1000DSecond = 0x8C;
constexpr std::uint8_t selectVfo = 0x05;
constexpr std::uint8_t recallMemory = 0x02;
constexpr std::uint8_t split = 0x01;
// The same byte 0x01 means split on the older radios, so an opcode constant is valid only together
// with the radio kind it is sent to.
constexpr std::uint8_t portableSetFrequency = 0x01;
constexpr std::uint8_t portableSetMode = 0x07;
constexpr std::uint8_t readMemoryOpcode = 0xBB;
constexpr int acknowledgementTimeout = 60;

// Appending byte by byte keeps the zeros that fill most commands; a QByteArray built from a plain
// C string would end at the first one.
QByteArray bytes(std::initializer_list<std::uint8_t> values)
{
    QByteArray out;
    for (std::uint8_t value : values)
        out.append(char(value));
    return out;
}

} // namespace

YaesuFiveByteCommandSet::YaesuFiveByteCommandSet(SerialRadioPort &port) : m_port(port) {}

// VFO and channel go back to their starting values so that state left by the previous radio cannot
// steer the first commands to the new one.
void YaesuFiveByteCommandSet::selectModel(int radioType)
{
    {
        std::lock_guard lock(m_modelMutex);
        m_model = YaesuFiveByteModel::forType(radioType);
        m_capabilities = RadioCapabilities::forType(radioType);
    }
    m_vfo = '0';
    m_channel = 0;
}

// Replaces the set that selectModel looked up; the next selectModel overwrites it again.
void YaesuFiveByteCommandSet::setCapabilities(const RadioCapabilities &capabilities)
{
    std::lock_guard lock(m_modelMutex);
    m_capabilities = capabilities;
}

// Hands out a copy, so a caller can work through slow serial traffic on one consistent model
// without holding the lock.
YaesuFiveByteModel YaesuFiveByteCommandSet::model() const
{
    std::lock_guard lock(m_modelMutex);
    return m_model;
}

RadioCapabilities YaesuFiveByteCommandSet::capabilities() const
{
    std::lock_guard lock(m_modelMutex);
    return m_capabilities;
}

bool YaesuFiveByteCommandSet::send(const QByteArray &command)
{
    const bool sent = m_port.sendRadioCommand(PString::fromBytes(command));
    // errno is saved at once, before another call can change it. A successful send leaves the old
    // error in place; getRadioReport is what clears it.
    if (!sent)
        m_lastError = errno;
    return sent;
}

// The parameter travels in the fourth byte and the opcode in the fifth: command_d4(0x05, 0x01)
// sends 00 00 00 01 05.
bool YaesuFiveByteCommandSet::command_d4(std::uint8_t opcode, std::uint8_t parameter)
{
    return send(bytes({0x00, 0x00, 0x00, parameter, opcode}));
}

int YaesuFiveByteCommandSet::read(PString &reply, int count, int timeoutSixtieths)
{
    return m_port.readRadioResponse(reply, count, timeoutSixtieths);
}

// A failed send answers 0, which callers cannot tell from a radio that stayed silent.
int YaesuFiveByteCommandSet::ask(const QByteArray &command, PString &reply, int count, int timeoutSixtieths)
{
    reply.clear();
    if (!send(command))
        return 0;
    return read(reply, count, timeoutSixtieths);
}

std::optional<std::uint8_t> YaesuFiveByteCommandSet::readMemory(std::uint8_t address)
{
    PString reply;
    // Two bytes are requested but only the first is used, so a reply of one byte is enough.
    if (ask(bytes({0x00, address, 0x00, 0x00, readMemoryOpcode}), reply, 2, acknowledgementTimeout) < 1)
        return std::nullopt;
    return reply.at(0);
}

void YaesuFiveByteCommandSet::setHertz(quint64 hertz)
{
    const YaesuFiveByteModel radio = model();
    if (!radio.known())
        return;
    // The stepper of the rig window tunes without the range check: a
    // frequency the eight digits cannot hold would reach the radio cut short.
    if (hertz >= YaesuFiveByte::firstHertzTooHigh) {
        debugLog(QStringLiteral("setHertz:[%1] Hz does not fit the radio's 8-digit frequency command, nothing sent")
                     .arg(hertz));
        return;
    }
    switch (radio.kind) {
    case Kind::FT817: {
        send(YaesuFiveByte::frequencyCommand(portableSetFrequency, hertz, false));
        // The radio answers this command with one byte. It is read here, and its value ignored, so
        // that it is not left for the next reply to start with.
        PString acknowledgement;
        read(acknowledgement, 1, acknowledgementTimeout);
        break;
    }
    case Kind::FT847: send(YaesuFiveByte::frequencyCommand(portableSetFrequency, hertz, false)); break;
    case Kind::VR5000: {
        // This receiver takes a binary count of 10 Hz steps, highest byte first, instead of
        // decimal digits. 145,500,000 Hz becomes 14,550,000, sent as 00 DE 03 F0 01; the last
        // digit of the frequency is lost.
        const auto units = std::uint32_t(hertz / 10);
        send(bytes({std::uint8_t(units >> 24), std::uint8_t(units >> 16), std::uint8_t(units >> 8),
                    std::uint8_t(units), portableSetFrequency}));
        break;
    }
    default: {
        // Only these three kinds have a separate opcode for the second VFO. The others get 0x0A
        // whatever m_vfo holds.
        const bool addressesVfoB = radio.kind == Kind::FT1000MP || radio.kind == Kind::FT1000D
            || radio.kind == Kind::FT920;
        const std::uint8_t opcode = addressesVfoB && vfo() != '0' ? setFrequencyVfoB : setFrequency;
        send(YaesuFiveByte::frequencyCommand(opcode, hertz, true));
        break;
    }
    }
}

void YaesuFiveByteCommandSet::setModeNumeric(int mode)
{
    const YaesuFiveByteModel radio = model();
    // Handled before the lookup below because the mode fills two bytes here, while modeCode yields
    // a single one.
    if (radio.kind == Kind::VR5000) {
        const QByteArray pair = YaesuFiveByte::vr5000ModeBytes(mode);
        send(pair + bytes({0x00, 0x00, portableSetMode}));
        return;
    }
    const std::optional<std::uint8_t> code = YaesuFiveByte::modeCode(radio, mode, vfo());
    if (!code) {
        if (m_port.settings().debug && radio.known())
            debugLog(QStringLiteral("setModeNumeric:[%1 %2] has no command on this radio, nothing sent")
                         .arg(mode)
                         .arg(RadioModeNames::modeToString(mode)));
        return;
    }
    if (radio.kind == Kind::FT817 || radio.kind == Kind::FT847) {
        // The mode code leads the command on these radios; on the older ones command_d4 puts it in
        // the fourth byte.
        send(bytes({*code, 0x00, 0x00, 0x00, portableSetMode}));
        if (radio.kind == Kind::FT817) {
            PString acknowledgement;
            read(acknowledgement, 1, acknowledgementTimeout);
        }
        return;
    }
    command_d4(setMode, *code);
    if (radio.kind == Kind::FT1000D) {
        m_port.readUnsolicited();
        // Mode 1 contributes 0x02 and VFO '1' contributes 0x80, so mode 1 on VFO '1' gives 0x82 as
        // the parameter of the second command.
        const std::uint8_t second = std::uint8_t((mode == 1 ? 0x02 : 0x00) + (vfo() == '1' ? 0x80 : 0x00));
        command_d4(setModeFT1000DSecond, second);
    }
}

void YaesuFiveByteCommandSet::setVFO(char vfoNumber)
{
    const YaesuFiveByteModel radio = model();
    if (!radio.known())
        return;
    // Stored before the capability check, so frequency and mode commands follow the choice even on
    // a radio that gets no switching command.
    m_vfo = vfoNumber;
    if (!capabilities().mCanSetActiveReceiveVFO)
        return;
    // The channel comes from the last successful poll, or is 0 after selectModel; one byte is all
    // the recall command can carry.
    const std::uint8_t channel = std::uint8_t(m_channel.load() & 0xFF);
    switch (radio.kind) {
    case Kind::FT1000MP:
        // Choosing '0' or '1' sends nothing here: the stored VFO picks the opcode in setHertz and
        // the block requested by the poll.
        if (vfoNumber == '2')
            command_d4(recallMemory, channel);
        break;
    case Kind::FT817: {
        if (vfoNumber != '0' && vfoNumber != '1')
            break;
        const std::optional<std::uint8_t> state = readMemory(radio.vfoAddress);
        if (!state)
            break;
        // The same command is sent for either direction, so the current VFO has to be known first.
        // With bit 0 set and '1' requested nothing goes out; without a reply the radio is left
        // alone.
        const bool onB = (*state & 0x01) != 0;
        if (onB != (vfoNumber == '1'))
            send(bytes({0x01, 0x00, 0x00, 0x00, 0x81}));
        break;
    }
    case Kind::FT847:
        if (vfoNumber == '0' || vfoNumber == '1')
            send(bytes({0x01, 0x00, 0x00, 0x00, 0x81}));
        break;
    case Kind::VR5000: break;
    default:
        if (vfoNumber == '0')
            command_d4(selectVfo, 0x00);
        else if (vfoNumber == '1')
            command_d4(selectVfo, 0x01);
        else if (vfoNumber == '2')
            command_d4(recallMemory, channel);
        break;
    }
}

void YaesuFiveByteCommandSet::setSplit(bool on)
{
    const YaesuFiveByteModel radio = model();
    if (!radio.known() || radio.kind == Kind::VR5000)
        return;
    // On and off are two opcodes with a zero parameter here, where the older radios use one opcode
    // with parameter 1 or 0. The answer is read and dropped.
    if (radio.kind == Kind::FT817 || radio.kind == Kind::FT847) {
        command_d4(on ? 0x02 : 0x82, 0x00);
        PString answer;
        read(answer, 10, 0);
        return;
    }
    command_d4(split, on ? 0x01 : 0x00);
}

bool YaesuFiveByteCommandSet::canTune(double megahertz) const
{
    return RadioTuningRange::canTune(model().radioType, megahertz, 0, 0, m_port.settings().debug);
}

// The bytes go out as given, with no check of length or model.
void YaesuFiveByteCommandSet::sendRaw(const QByteArray &raw)
{
    send(raw);
    m_port.readUnsolicited();
}
