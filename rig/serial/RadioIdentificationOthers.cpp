/*
 * Decides whether the chosen radio really answers, and which modes it offers, for several makes of
 * serial radio and for radios reached over a network. The serial methods compare the title with
 * model names, send that model's query, and judge the reply by its length or its text. A branch
 * that succeeds may then hand a mode mask to adds or exactly, so the mask is touched only after
 * the check has passed. Commands whose answers don't matter are followed by a drain or an ignored
 * read, to keep stray bytes out of the deciding reply. The network method sends no probe and
 * relies on the state held by m_connections.
 */
#include "rig/serial/RadioIdentification.h"

#include "platform/DebugLog.h"
#include "rig/core/FlexConnectionState.h"
#include "rig/core/RadioModelTable.h"
#include "rig/serial/ByteStrings.h"
#include "rig/serial/ModelTitles.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/RadioModeMask.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

// Here the length of the reply is the test, and its contents are not looked at. A title that is in
// none of the lists returns false without anything being sent.
bool RadioIdentification::yaesuFiveByte(const QString &title)
{
    const std::uint64_t olderAdds = RadioModeMask::of({"FM Wide", "RTTY", "Packet"});
    // Asks for the status with one command shared by the older models and demands the full size
    // within three seconds. Only the expected size differs from model to model.
    auto statusOfSize = [this](int size) {
        m_port.yaesuCommand_d4(0x10, 0x02);
        return read(size, ReadTimeout::threeSeconds) == size;
    };
    if (titleIsOneOf(title, {"Yaesu FT-1000MP"})) {
        if (!statusOfSize(16))
            return false;
        adds(olderAdds | RadioModeMask::of({"PKT-U"}));
        return true;
    }
    if (titleIsOneOf(title, {"Yaesu FT-1000D", "Yaesu FT-990"}) || titleIsOneOf(title, {"Yaesu FT-920"})
        || titleIsOneOf(title, {"Yaesu FT-900", "Yaesu FT-890", "Yaesu FT-840"})) {
        // The enclosing test has already limited the titles, so the last value covers the FT-900,
        // FT-890 and FT-840: an FT-890 must send 19 bytes, an FT-990 16 and an FT-920 28.
        const int size = titleIsOneOf(title, {"Yaesu FT-920"}) ? 28 : titleIsOneOf(title, {"Yaesu FT-1000D", "Yaesu FT-990"}) ? 16 : 19;
        if (!statusOfSize(size))
            return false;
        adds(olderAdds);
        return true;
    }
    if (titleIsOneOf(title, {"Yaesu FT-897", "Yaesu FT-857", "Yaesu FT-818", "Yaesu FT-817"})) {
        m_port.yaesuCommand_d4(0x80, 0x00);
        // Whatever the first command brought back is dropped here, so that it can't be counted
        // among the five bytes expected from the next one.
        drain();
        m_port.yaesuCommand_d4(0x03, 0x00);
        if (read(5, ReadTimeout::oneSecond) != 5)
            return false;
        if (titleIsOneOf(title, {"Yaesu FT-817"})) {
            drain();
            drain();
        }
        adds(RadioModeMask::of({"CW-R", "FM Wide", "FM Narrow", "Digital", "Packet"}));
        return true;
    }
    if (titleIsOneOf(title, {"Yaesu FT-847"})) {
        // The first two commands only prepare the radio: their reads don't wait and their results
        // are ignored. The five bytes after the third command decide.
        m_port.yaesuCommand_d4(0x00, 0x00);
        read(5, ReadTimeout::noWait);
        m_port.yaesuCommand_d4(0x8E, 0x00);
        read(5, ReadTimeout::noWait);
        m_port.yaesuCommand_d4(0x03, 0x00);
        if (read(5, ReadTimeout::threeSeconds) != 5)
            return false;
        adds(RadioModeMask::of({"CW-R", "CW Narrow", "FM Narrow", "AM Narrow"}));
        return true;
    }
    if (titleIsOneOf(title, {"Yaesu FT-757GXII"})) {
        m_port.yaesuCommand_d4(0x0E, 0x00);
        if (read(75, ReadTimeout::threeSeconds) != 75)
            return false;
        adds(RadioModeMask::of({"CW Wide", "CW Narrow"}));
        return true;
    }
    if (titleIsOneOf(title, {"Yaesu FT-100"})) {
        m_port.yaesuCommand_d4(0x10, 0x00);
        // Any reply at all is accepted here, where the other models need the full count; 32 is
        // only the most that is read.
        if (read(32, ReadTimeout::threeSeconds) == 0)
            return false;
        adds(RadioModeMask::of({"CW-R", "FM Wide", "Digital"}));
        return true;
    }
    if (titleIsOneOf(title, {"Yaesu VR-5000"})) {
        m_port.yaesuCommand_d4(0x00, 0x00);
        read(5, ReadTimeout::noWait);
        m_port.yaesuCommand_d4(0xE7, 0x00);
        if (read(1, ReadTimeout::oneSecond) != 1)
            return false;
        // This list is complete in itself. It lacks the plain FM of RadioModeMask::defaultSet, so
        // it is given as the exact set rather than as an addition.
        exactly(RadioModeMask::of({"CW", "LSB", "USB", "FM Wide", "FM Narrow", "AM", "AM Narrow"}));
        return true;
    }
    return false;
}

bool RadioIdentification::aor(const QString &title)
{
    if (titleIsOneOf(title, {"AOR AR-3000A"})) {
        send("Y\r");
        if (read(4, ReadTimeout::halfSecond) != 4)
            return false;
        adds(RadioModeMask::of({"FM Wide"}));
        return true;
    }
    if (titleIsOneOf(title, {"AOR AR-5000"})) {
        send("MD\r\n");
        read(10, ReadTimeout::halfSecond);
        // Only the first character counts, not the number of bytes read. Success records no modes
        // for this model.
        return reply().startsWith('A');
    }
    if (titleIsOneOf(title, {"AOR AR-7030"})) {
        m_port.sendRadioCommand(PString::fromBytes({0x5F, 0x40}));
        // The query is two raw bytes rather than text, and the reply comes through AORRead instead
        // of read. It must be eight bytes long and also begin with 7030.
        if (m_port.AORRead(mBuffer, 8, ReadTimeout::halfSecond) != 8 || !reply().startsWith("7030"))
            return false;
        adds(RadioModeMask::of({"AM Sync", "Data"}));
        return true;
    }
    // Titles not matched above end up here. The answer to VA is read after a pause and ignored,
    // and the answer to MD, which must begin with MD, decides.
    send("VA\r\n");
    pause(settlePause);
    read(2, ReadTimeout::threeSeconds);
    send("MD\r\n");
    read(5, ReadTimeout::halfSecond);
    if (!reply().startsWith("MD"))
        return false;
    adds(RadioModeMask::of({"FM Wide"}));
    return true;
}

bool RadioIdentification::jrcOrDrake(const QString &title)
{
    if (titleIsOneOf(title, {"Drake R8B"})) {
        send("ID\r");
        read(6, ReadTimeout::halfSecond);
        // The name may stand at the very start or after two other bytes, so both "R8B" and a reply
        // with a carriage return and line feed ahead of "R8B" pass.
        if (reply().mid(0, 2) != "R8" && reply().mid(2, 2) != "R8")
            return false;
        adds(RadioModeMask::of({"RTTY"}));
        return true;
    }
    if (titleIsOneOf(title, {"JRC NRD-525"})) {
        send("H1\r");
        if (read(3, ReadTimeout::halfSecond) == 0)
            return false;
        adds(RadioModeMask::of({"RTTY"}));
        return true;
    }
    // The JST-245 shares the H query with the remaining titles, but it skips the drain before it
    // and the I1 command after it, and adds no modes.
    const bool jst245 = titleIsOneOf(title, {"JRC JST-245"});
    send("H1\r");
    if (!jst245)
        drain();
    send("H\r");
    read(3, ReadTimeout::halfSecond);
    if (mBuffer.at(1) != '1')
        return false;
    if (!jst245) {
        // Sent only once the H reply has been accepted, with its own answer drained so that it
        // doesn't linger for a later read.
        send("I1\r");
        drain();
        adds(RadioModeMask::of({"RTTY"}));
    }
    return true;
}

bool RadioIdentification::tenTec(const QString &title)
{
    const std::uint64_t tenTecModes = RadioModeMask::of({"UCW", "LCW", "LSB", "USB", "FM", "AM", "FSK"});
    if (titleIsOneOf(title, {"Ten-Tec Argonaut VI", "Ten-Tec Orion", "Ten-Tec Eagle"})) {
        const bool orion = titleIsOneOf(title, {"Ten-Tec Orion"});
        send(orion ? "XX\r" : "X\r");
        read(orion ? 14 : 15, ReadTimeout::twoSeconds);
        // The two leading spaces are part of the text searched for, so trimming them would change
        // the match. The longest name, 13 characters with its spaces, fits in the 15 bytes
        // requested.
        const char *name = orion ? "ORION" : titleIsOneOf(title, {"Ten-Tec Eagle"}) ? "  EAGLE" : "  ARGONAUT VI";
        if (!ByteStrings::findIPString(mBuffer, PString::fromBytes(QByteArray(name))))
            return false;
        exactly(tenTecModes);
        return true;
    }
    if (titleIsOneOf(title, {"Ten-Tec RX-320"})) {
        send("?\r");
        read(8, ReadTimeout::halfSecond);
        if (!reply().startsWith("VER"))
            return false;
        // The eight bytes read above need only show VER; the drain clears what follows, so that it
        // isn't taken for the answer to a later command.
        drain(10);
        exactly(RadioModeMask::of({"CW", "LSB", "USB", "AM"}));
        return true;
    }
    if (titleIsOneOf(title, {"Ten-Tec RX-350"})) {
        send("?V\r");
        read(12, ReadTimeout::halfSecond);
        if (!reply().startsWith("VER"))
            return false;
        drain(10);
        exactly(RadioModeMask::of({"CW", "LSB", "LSB Sync", "USB", "USB Sync", "AM", "AM Sync", "Digital"}));
        return true;
    }
    if (titleIsOneOf(title, {"Ten-Tec Pegasus"})) {
        send("P1\r");
        // The answer to P1 is thrown away so that the VER test sees the answer to ?V.
        drain();
        send("?V\r");
        read(9, ReadTimeout::oneSecond);
        if (!reply().startsWith("VER"))
            return false;
        drain();
        return true;
    }
    send("?V\r");
    read(13, ReadTimeout::halfSecond);
    if (!reply().startsWith("VER"))
        return false;
    // Remaining titles share the ?V probe, but only the Omni VII gets its own mode set; for
    // another title success leaves the modes as they were.
    if (titleIsOneOf(title, {"Ten-Tec Omni VII"}))
        exactly(tenTecModes);
    return true;
}

bool RadioIdentification::otherSerial(const QString &title)
{
    if (titleIsOneOf(title, {"Racal 6790GM"})) {
        // Both commands carry this prefix. The first one's answer is drained, and the second one's
        // must begin with D.
        const QByteArray address = "$99";
        send(address + "S2\r");
        drain();
        send(address + "TD\r");
        read(8, ReadTimeout::halfSecond);
        return reply().startsWith('D');
    }
    if (titleIsOneOf(title, {"Alinco DX-77"})) {
        send("AL3H\r");
        return read(26, ReadTimeout::halfSecond) > 0;
    }
    const std::uint64_t collinsModes = RadioModeMask::of({"CW", "LSB", "USB", "AM"});
    if (titleIsOneOf(title, {"Collins HF-2050"})) {
        send("UNIT 15\r");
        drain();
        send("MO ?\r");
        read(32, ReadTimeout::noWait);
        if (!reply().startsWith('M'))
            return false;
        exactly(collinsModes);
        return true;
    }
    // The last probe goes by length alone: exactly 13 bytes must arrive, whatever they hold.
    send("D\r");
    if (read(13, ReadTimeout::halfSecond) != 13)
        return false;
    exactly(collinsModes);
    return true;
}

bool RadioIdentification::network(int radioType, const QString &title)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    switch (model->family) {
    case RadioFamily::FlexRadioNetwork:
        if (!m_connections.flexConnected()) {
            debugLog(QStringLiteral("radioIsAvailable:radioConnectionState:[%1]")
                         .arg(FlexConnectionState::name(m_connections.flexConnectionState())));
            return false;
        }
        exactly(RadioModeMask::of({"CW", "LSB", "LSB-D", "USB", "USB-D", "FM", "FM-D", "FM Narrow", "AM", "AM Sync",
                                   "RTTY", "FDV"}));
        return true;
    case RadioFamily::TCI:
        if (!m_connections.tciConnected()) {
            debugLog(QStringLiteral("radioIsAvailable:radioConnectionState:[%1]").arg(0));
            return false;
        }
        // Thetis gets UCW, LCW and plain FM on top of the modes listed for other TCI programs.
        if (title == QLatin1String("ANAN Thetis"))
            exactly(RadioModeMask::of({"CW", "UCW", "LCW", "LSB", "USB", "FM", "FM Wide", "FM Narrow", "AM", "RTTY",
                                       "Data-L", "Data-U", "PSK", "DRM"}));
        else
            exactly(RadioModeMask::of({"CW", "LSB", "USB", "FM Wide", "FM Narrow", "AM", "RTTY", "Data-L", "Data-U",
                                       "PSK", "DRM"}));
        m_connections.sendWebSocketMessage(QStringLiteral("trx_count"), QString());
        return true;
    // Every family other than the two above is treated as a rigctld connection, so a new network
    // family needs its own case.
    default:
        if (!m_connections.rigctldConnected()) {
            debugLog(QStringLiteral("radioIsAvailable:radioConnectionState:[%1]").arg(0));
            return false;
        }
        exactly(RadioModeMask::of({"CW", "CW-R", "LSB", "LSB-D", "USB", "USB-D", "FM", "FM-D", "FM Wide", "AM",
                                   "AM Sync", "RTTY", "RTTY-R"}));
        // Polling commands start only after the connection is confirmed and the modes are set.
        m_connections.startRigctldCommands();
        return true;
    }
}
