/*
 * Lays out and checks the fixed frames of three kinds of radio on top of the port's general
 * readers and writers. A CI-V exchange runs from icomFrame through sendIcomRadioCommand to
 * readAndCheckIcomFlag, which judges the reply against the address held in m_settings; icomIDMatch
 * chains all three. The five-byte forms only arrange bytes for sendRadioCommand. AORRead goes past
 * that function to writeAll, asking for its reply one byte at a time.
 */
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include "platform/DebugLog.h"
#include "rig/serial/ByteStrings.h"

namespace {

constexpr std::uint8_t preamble = 0xFE;
constexpr std::uint8_t controller = 0xE0;
constexpr std::uint8_t endOfMessage = 0xFD;
constexpr std::uint8_t readTransceiverId = 0x19;

} // namespace

// Address 94 with body 19 00 gives FE FE 94 E0 19 00 FD. A reply carries the two addresses the
// other way round, which is the order readAndCheckIcomFlag looks for.
PString SerialRadioPort::icomFrame(std::uint8_t address, std::initializer_list<std::uint8_t> body)
{
    QByteArray bytes;
    bytes.append(char(preamble)).append(char(preamble)).append(char(address)).append(char(controller));
    for (std::uint8_t byte : body)
        bytes.append(char(byte));
    bytes.append(char(endOfMessage));
    return PString::fromBytes(bytes);
}

bool SerialRadioPort::sendIcomRadioCommand(const PString &frame)
{
    if (frame.isEmpty())
        return false;
    if (!sendRadioCommand(frame))
        return false;
    // On a one-wire CI-V bus every frame comes back as it was sent.
    if (m_settings.icomEchoReadBack) {
        // The echo must leave the input before the caller reads, or it would be taken for the
        // reply. The read ends once as many bytes as were sent have come, or after a second. A
        // wrong echo is only logged: true means that the frame was written.
        PString echo;
        readRadioResponse(echo, frame.count(), ReadTimeout::oneSecond);
        if (m_settings.debug && !(echo == frame))
            debugLog(QStringLiteral("sendIcomRadioCommand:bad echo: sent:[%1] received:[%2]")
                         .arg(QString::fromLatin1(ByteStrings::hexPString(frame)),
                              QString::fromLatin1(ByteStrings::hexPString(echo))));
    }
    return true;
}

bool SerialRadioPort::readAndCheckIcomFlag(PString &buffer, std::uint8_t command, int size, int timeoutSixtieths)
{
    return readAndCheckIcomFlag(PString(), buffer, command, size, timeoutSixtieths);
}

bool SerialRadioPort::readAndCheckIcomFlag(const PString &sent, PString &buffer, std::uint8_t command, int size,
                                           int timeoutSixtieths)
{
    const int count = readRadioResponse(buffer, size, timeoutSixtieths);
    // The length test comes first, so the indexed bytes exist when they are compared. Six is the
    // shortest frame that holds both preambles, both addresses, the command and the end byte.
    const bool good = count == size && size >= 6 && buffer.at(0) == preamble && buffer.at(1) == preamble
        && buffer.at(2) == controller && buffer.at(3) == m_settings.icomAddress && buffer.at(4) == command
        && buffer.at(size - 1) == endOfMessage;
    if (!good && m_settings.debug) {
        const QString reply = QString::fromLatin1(ByteStrings::hexPString(buffer));
        // The controller's own frame coming back: an interface that echoes
        // while the set does not ask to read the echo back.
        if (buffer.at(0) == preamble && buffer.at(1) == preamble && buffer.at(2) == m_settings.icomAddress
            && buffer.at(3) == controller)
            debugLog(QStringLiteral("readAndCheckIcomFlag:unexpected ci-v echo:[%1]").arg(reply));
        debugLog(QStringLiteral("readAndCheckIcomFlag:original command:[%1] bad flag:msg len:[%2] msg:[%3]")
                     .arg(QString::fromLatin1(ByteStrings::hexPString(sent)))
                     .arg(count)
                     .arg(reply));
    }
    return good;
}

bool SerialRadioPort::icomIDMatch(std::uint8_t address)
{
    if (!rigControlOn())
        return false;
    // The reply check compares with the address in the settings, so the tested one stands in for
    // it during the exchange. It must be put back before any return.
    const std::uint8_t saved = m_settings.icomAddress;
    m_settings.icomAddress = address;
    sendIcomRadioCommand(icomFrame(address, {readTransceiverId, 0x00}));
    PString reply;
    const bool valid = readAndCheckIcomFlag(reply, readTransceiverId, 8, ReadTimeout::halfSecond);
    m_settings.icomAddress = saved;
    if (!valid) {
        debugLog(QStringLiteral("Icom Radio ID not available"));
        return false;
    }
    // The eight bytes are FE FE E0 address 19 00 id FD, which puts the identification at index 6.
    const std::uint8_t id = reply.at(6);
    const bool matches = id == address;
    const QString hexId = QString::number(id, 16).toUpper();
    const QString hexAddress = QString::number(address, 16).toUpper();
    debugLog(matches ? QStringLiteral("Icom Radio ID: %1 hex, matches CI-V address: %2 hex").arg(hexId, hexAddress)
                     : QStringLiteral("Icom Radio ID: %1 hex, does not match CI-V address: %2 hex").arg(hexId, hexAddress));
    return matches;
}

bool SerialRadioPort::yaesuCommand_d4(std::uint8_t opcode, std::uint8_t parameter)
{
    // The opcode goes last with the parameter just before it: parameter 01 and opcode 0C give 00
    // 00 00 01 0C.
    return sendRadioCommand(PString::fromBytes({0x00, 0x00, 0x00, parameter, opcode}));
}

bool SerialRadioPort::yaesuCommand_d1(std::uint8_t opcode, std::uint8_t parameter)
{
    return sendRadioCommand(PString::fromBytes({parameter, 0x00, 0x00, 0x00, opcode}));
}

// The AR-7030 hands out one byte per "q" it receives, so each byte is asked
// for on its own and the first silence ends the read. Only a serial line or
// the router's radio channel carries the single bytes.
int SerialRadioPort::AORRead(PString &buffer, int count, int timeoutSixtieths)
{
    // Cleared ahead of the port test, so a refused read leaves no old bytes behind.
    buffer.clear();
    if (m_kind == Kind::Socket || !isOpen())
        return 0;
    for (int i = 0; i < count; ++i) {
        // Written directly because sendRadioCommand would drain the input and add the command
        // delay around every request.
        if (!writeAll(QByteArray(1, 'q')))
            break;
        PString one;
        // The time-out starts afresh for each byte, so a slow radio can hold the whole read for
        // almost count times that long.
        if (readRadioResponse(one, 1, timeoutSixtieths) != 1)
            break;
        buffer.append(one.data(), 1);
    }
    if (m_settings.debug && !buffer.isEmpty())
        debugLog(QString::asprintf("<-%02d:", buffer.count()) + QString::fromLatin1(ByteStrings::logForm(buffer)));
    return buffer.count();
}
