/*
 * Runs one identification attempt and works out which modes the radio offers. radioIsAvailable
 * resets the results, clears old bytes from a serial or router port and lets runExchange pick the
 * exchange by the model's family. The text exchanges here send a query, judge the reply left in
 * mBuffer and change the mode mask only once the radio is accepted, so a refused radio keeps the
 * default set. Success leads to afterSuccess, which clears the line and reports the radio. The
 * next read reuses mBuffer, so a reply needed later must be copied first.
 */
#include "rig/serial/RadioIdentification.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigPreferences.h"
#include "rig/serial/RadioConnectionChecks.h"
#include "rig/serial/RadioModeMask.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include <QHash>
#include <QSet>

namespace {


QString portTypeName(int portType)
{
    switch (portType) {
    case RigPreferences::Serial: return QStringLiteral("Serial");
    case RigPreferences::Router: return QStringLiteral("Router");
    case RigPreferences::FlexRadio: return QStringLiteral("FlexRadio");
    case RigPreferences::TciServer: return QStringLiteral("TCI");
    case RigPreferences::Rigctld: return QStringLiteral("Hamlib rigctld");
    case RigPreferences::RawTcp: return QStringLiteral("TCP");
    default: return QStringLiteral("Unknown");
    }
}

QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// The ID replies that prove a model, and its modes. adds widens the default set while exactly
// replaces it; 0 in either one changes nothing.
struct KenwoodModel
{
    QList<QByteArray> ids; // empty: any reply beginning "ID0"
    std::uint64_t adds = 0;
    std::uint64_t exactly = 0;
};

// Keys must equal the model table's titles letter for letter, because kenwood() looks a model up
// by title and refuses one without a row. The table is built on the first call and shared after
// that.
const QHash<QString, KenwoodModel> &kenwoodModels()
{
    static const std::uint64_t ts480Adds = RadioModeMask::of({"CW-R", "FSK", "FSK-R"});
    static const std::uint64_t ts890Modes = RadioModeMask::of(
        {"CW", "CW-R", "LSB", "LSB-D", "LSB-D2", "LSB-D3", "USB", "USB-D", "USB-D2", "USB-D3", "FM", "FM-D", "FM-D2",
         "FM-D3", "AM", "AM-D", "AM-D2", "AM-D3", "FSK", "FSK-R", "PSK", "PSK-R"});
    static const QHash<QString, KenwoodModel> models{
        {QStringLiteral("Kenwood TS-50"), {{"ID013;"}}},
        {QStringLiteral("Kenwood TS-440S"), {{"ID004;"}}},
        {QStringLiteral("Kenwood TS-450"), {{"ID010;"}}},
        {QStringLiteral("Kenwood TS-790"), {{"ID007;"}}},
        {QStringLiteral("Kenwood TS-850"), {{"ID009;"}}},
        {QStringLiteral("Kenwood R-5000"), {{"ID005;"}}},
        {QStringLiteral("Kenwood TS-480"), {{"ID020;"}, ts480Adds}},
        {QStringLiteral("Kenwood TS-2000"), {{"ID019;"}, ts480Adds}},
        {QStringLiteral("Kenwood TS-570"), {{"ID017;", "ID018;"}, RadioModeMask::of({"RTTY"})}},
        {QStringLiteral("Kenwood TS-590S"),
         {{"ID021;", "ID023;"},
          0,
          RadioModeMask::of({"CW", "CW-R", "LSB", "LSB-D", "USB", "USB-D", "FM", "FM-D", "AM", "FSK", "FSK-R"})}},
        {QStringLiteral("Kenwood TS-670"), {{}}},
        {QStringLiteral("Kenwood TS-690"), {{}}},
        {QStringLiteral("Kenwood TS-870"), {{"ID015;", "ID016;"}}},
        {QStringLiteral("Kenwood TS-940S"), {{"ID001;", "ID003;"}}},
        {QStringLiteral("Kenwood TS-950S"), {{"ID012;", "ID008;"}}},
        {QStringLiteral("Kenwood TS-890S"), {{"ID024;"}, 0, ts890Modes}},
        {QStringLiteral("Kenwood TS-990S"), {{"ID022;"}, 0, ts890Modes}},
        {QStringLiteral("DZKit Sienna"),
         {{"ID710;"}, 0, RadioModeMask::of({"CW", "CW-R", "LSB", "LSB-D", "USB", "USB-D", "FM", "AM"})}},
    };
    return models;
}

} // namespace

// The port and the connections are held by reference, so both must outlive this object.
RadioIdentification::RadioIdentification(SerialRadioPort &port, RadioConnectionChecks &connections,
                                         Environment environment)
    : m_port(port), m_connections(connections), m_environment(std::move(environment))
{
}

bool RadioIdentification::radioIsAvailable(int radioType)
{
    const QString title = RadioModelTable::title(radioType);
    debugLog(QStringLiteral("radioIsAvailable:checking:radioDriver:[%1] port open:[%2]")
                 .arg(title, yesNo(m_port.isOpen())));
    mCanDoVisualScan = false;
    // adds() only sets bits on top of this default, so without the reset the modes of a model
    // tried earlier would linger in the mask.
    mRadioModesSupported = RadioModeMask::defaultSet();
    // Bytes left from earlier traffic would otherwise be read as the start of the ID reply and
    // fail a radio that is there.
    if (portCarriesSerialBytes())
        drain();
    const bool valid = runExchange(radioType, title);
    if (valid)
        afterSuccess(title);
    const QStringList modes = RadioModeMask::names(mRadioModesSupported);
    debugLog(QStringLiteral("radioIsAvailable: %1, %2 valid: %3 Modes supported: %4")
                 .arg(portTypeName(m_environment.portType), title, yesNo(valid),
                      modes.isEmpty() ? QStringLiteral("None") : modes.join(QLatin1Char(','))));
    return valid;
}

bool RadioIdentification::runExchange(int radioType, const QString &title)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    // The TS-60 is in the model list but has no identification of its own,
    // so it is refused like a separator rather than guessed at.
    if (!model || model->family == RadioFamily::Separator || title == QLatin1String("Kenwood TS-60")) {
        if (m_environment.debug)
            debugLog(QStringLiteral("radioIsAvailable:invalid Radio Driver:[%1]").arg(radioType));
        return false;
    }
    switch (model->family) {
    // Elecraft radios share the Kenwood family but need their own set-up commands before "ID;", so
    // the title decides between the two.
    case RadioFamily::KenwoodAscii:
        return title.startsWith(QLatin1String("Elecraft")) ? elecraft(title) : kenwood(title);
    case RadioFamily::YaesuAscii: return yaesuText(title);
    case RadioFamily::YaesuFiveByte: return yaesuFiveByte(title);
    case RadioFamily::IcomCIV: return icom(title);
    case RadioFamily::IcomPCR: return icomPCR(title);
    case RadioFamily::AorAscii:
    case RadioFamily::AorAR7030: return aor(title);
    case RadioFamily::JRC:
    case RadioFamily::Drake: return jrcOrDrake(title);
    case RadioFamily::TenTec: return tenTec(title);
    case RadioFamily::Racal:
    case RadioFamily::Alinco:
    case RadioFamily::Collins: return otherSerial(title);
    case RadioFamily::FlexRadioNetwork:
    case RadioFamily::TCI:
    case RadioFamily::HamlibRigctld: return network(radioType, title);
    // Already refused above, so control does not get here with a separator.
    case RadioFamily::Separator: break;
    }
    return false;
}

void RadioIdentification::afterSuccess(const QString &title)
{
    // Late bytes of the exchange must not end up in front of the first poll's reply.
    if (portCarriesSerialBytes())
        drain();
    if (title == QLatin1String("Icom IC-9700")) {
        // Satellite mode would hide the normal VFOs from the poll.
        m_port.sendIcomRadioCommand(SerialRadioPort::icomFrame(m_port.settings().icomAddress, {0x16, 0x5A, 0x00}));
        // Takes the radio's answer off the line. It is not checked, so a radio that ignores the
        // command still counts as identified.
        read(6, ReadTimeout::halfSecond);
    }
    // A router connection is announced too, but with serialPort false; a FlexRadio one is not
    // announced from here.
    if (m_environment.portType != RigPreferences::FlexRadio && m_environment.showConnected)
        m_environment.showConnected(title, m_environment.portType == RigPreferences::Serial);
}

bool RadioIdentification::kenwood(const QString &title)
{
    const auto found = kenwoodModels().constFind(title);
    if (found == kenwoodModels().constEnd())
        return false;
    send("ID;");
    read(6, ReadTimeout::threeSeconds);
    // Copied because kenwoodFirmware reads its own reply into mBuffer and still needs the ID.
    const QByteArray id = reply();
    const bool accepted = found->ids.isEmpty() ? id.startsWith("ID0") : found->ids.contains(id);
    if (!accepted)
        return false;
    // The replacement has to come before adds(), or it would wipe the added modes. A row with 0
    // here keeps the default set.
    if (found->exactly)
        exactly(found->exactly);
    adds(found->adds);
    if (title == QLatin1String("Kenwood TS-590S"))
        kenwoodFirmware(id);
    return true;
}

// The TS-590S gained the band-scope commands the visual scan needs with
// firmware 2; the TS-590SG ("ID023;") always has them.
void RadioIdentification::kenwoodFirmware(const QByteArray &id)
{
    send("FV;");
    // The version is read even for "ID023;", where it is only logged, so that the reply does not
    // stay on the line.
    const int got = read(7, ReadTimeout::halfSecond);
    const QByteArray version = reply();
    if (id == "ID023;") {
        mCanDoVisualScan = true;
        debugLog(QStringLiteral("radioIsAvailable:Firmware Version:[%1]").arg(QString::fromLatin1(version)));
    } else if (got == 7) {
        // Index 2 is the first character after "FV": "FV2.00;" offers the scan and "FV1.08;" does
        // not. The check for 7 bytes above makes this index valid.
        mCanDoVisualScan = version.at(2) >= '2';
        debugLog(QStringLiteral("radioIsAvailable:Firmware Version:[%1] mCanDoVisualScan:[%2]")
                     .arg(QString::fromLatin1(version))
                     .arg(int(mCanDoVisualScan)));
    } else {
        // A short or missing version reply leaves the scan as it was.
        return;
    }
    if (m_environment.showVisualScanButton)
        m_environment.showVisualScanButton(mCanDoVisualScan);
}

bool RadioIdentification::elecraft(const QString &title)
{
    const bool kio2 = title == QLatin1String("Elecraft KIO2");
    const bool kx2 = title == QLatin1String("Elecraft KX2");
    send("K22;");
    pause(settlePause);
    // The KIO2 and the KX2 are not sent "K31;"; they go straight on to the ID query.
    if (!kio2 && !kx2) {
        send("K31;");
        pause(settlePause);
    }
    // Anything the set-up commands brought back must be gone before "ID;", as the reply is
    // compared whole.
    drain(6);
    send("ID;");
    const bool anyReply = read(6, ReadTimeout::threeSeconds) > 0;
    // Decided now, because the "OM;" read below overwrites mBuffer.
    const bool accepted = reply() == "ID017;";
    // This depends on any answer at all, not on the right one, so a radio about to be refused is
    // asked as well. The saved copy is the ID reply, which mBuffer holds again afterwards.
    if (!kio2 && anyReply) {
        // Asks for the installed options; the reply only settles the radio.
        PString options = mBuffer;
        send("OM;");
        read(16, ReadTimeout::threeSeconds);
        mBuffer = options;
    }
    if (!accepted)
        return false;
    if (kio2)
        exactly(RadioModeMask::of({"CW", "CW-R", "LSB", "USB", "RTTY", "RTTY-R"}));
    else if (kx2)
        exactly(RadioModeMask::of({"CW", "CW-R", "LSB", "USB", "FM", "FSK", "FSK-R", "RTTY", "RTTY-R", "Data", "Data-R",
                                   "PSK", "PSK-R"}));
    else
        adds(RadioModeMask::of({"CW-R", "FSK", "FSK-R", "RTTY", "RTTY-R", "Data", "Data-R", "PSK", "PSK-R"}));
    return true;
}

bool RadioIdentification::yaesuText(const QString &title)
{
    static const QSet<QString> newGeneration{QStringLiteral("Yaesu FT-X1"), QStringLiteral("Yaesu FT dx10"),
                                             QStringLiteral("Yaesu FT dx101D"), QStringLiteral("Yaesu FT dx101MP"),
                                             QStringLiteral("Yaesu FT-710")};
    static const QSet<QString> olderGeneration{QStringLiteral("Yaesu FT-2000"), QStringLiteral("Yaesu FT-950"),
                                               QStringLiteral("Yaesu FT-450")};
    const std::uint64_t dx3000Modes =
        RadioModeMask::of({"CW-R", "AM Narrow", "FSK", "FSK-R", "Packet", "PKT-FM", "PKT-U", "PKT-L"});
    // This model is handled before "AI0;" goes out, so it gets neither that command nor the pause.
    // Five bytes in answer to "MD0;" are the whole proof; their content is not compared.
    if (title == QLatin1String("Yaesu FT dx9000")) {
        send("MD0;");
        if (read(5, ReadTimeout::oneSecond) != 5)
            return false;
        adds(dx3000Modes);
        return true;
    }
    // Turns off the radio's automatic status messages, which could otherwise arrive between a
    // query and its reply. The drain then drops those already sent.
    send("AI0;");
    pause(settlePause);
    drain(6);
    if (title == QLatin1String("Yaesu FT dx3000")) {
        send("MD0;");
        if (read(5, ReadTimeout::oneSecond) != 5)
            return false;
        adds(dx3000Modes);
        return true;
    }
    send("ID;");
    if (olderGeneration.contains(title)) {
        read(7, ReadTimeout::threeSeconds);
        // One list serves all three models, so an FT-950 reply also passes when the FT-2000 is
        // chosen. The modes added below therefore follow the chosen title, not the ID.
        static const QList<QByteArray> ids{"ID0241;", "ID0244;", "ID0251;", "ID0252;", "ID0310;"};
        if (!ids.contains(reply()))
            return false;
        if (title == QLatin1String("Yaesu FT-450"))
            adds(RadioModeMask::of({"CW-R", "FM Narrow", "FSK", "FSK-R", "PKT-U", "PKT-L"}));
        else
            adds(RadioModeMask::of({"CW-R", "FM Narrow", "FSK", "FSK-R", "PKT-FM", "PKT-U", "PKT-L"}));
        if (title == QLatin1String("Yaesu FT-950"))
            adds(RadioModeMask::of({"AM Narrow"}));
        return true;
    }
    // From here on a short reply is refused outright, so the prefix tests below work on a full
    // seven bytes such as "ID0650;".
    if (read(7, ReadTimeout::oneSecond) != 7)
        return false;
    const QByteArray id = reply();
    // The title only opens this branch. The modes follow the ID the radio reports: "ID0800" adds
    // PSK, "ID0840" adds PSK and C4FM, and other replies beginning "ID0" add Packet.
    if (newGeneration.contains(title)) {
        if (!id.startsWith("ID0"))
            return false;
        const std::uint64_t common = RadioModeMask::of({"UCW", "LCW", "LSB", "USB", "FM", "FM Narrow", "AM",
                                                        "AM Narrow", "RTTY-L", "RTTY-U", "Data-L", "Data-U",
                                                        "Data-FM", "Data-FMN"});
        if (id.startsWith("ID0800"))
            exactly(common | RadioModeMask::of({"PSK"}));
        else if (id.startsWith("ID0840"))
            exactly(common | RadioModeMask::of({"PSK", "C4FM"}));
        else
            exactly(common | RadioModeMask::of({"Packet"}));
        return true;
    }
    // The FT-991 takes this same set plus C4FM, so a change here alters both models.
    const std::uint64_t ft891Modes = RadioModeMask::of({"UCW", "LCW", "LSB", "USB", "FM", "FM Narrow", "AM",
                                                        "AM Narrow", "RTTY-L", "RTTY-U", "Data-L", "Data-U", "Data-FM"});
    // From here down the title and the ID must agree; a known ID under another title falls through
    // to the final false.
    if (title == QLatin1String("Yaesu FT-991") && (id.startsWith("ID0570") || id.startsWith("ID0670"))) {
        exactly(ft891Modes | RadioModeMask::of({"C4FM"}));
        return true;
    }
    if (title == QLatin1String("Yaesu FT-891") && id.startsWith("ID0650")) {
        exactly(ft891Modes);
        return true;
    }
    // The prefix leaves the last digit open, so "ID0582;" and "ID0583;" both pass.
    if (title == QLatin1String("Yaesu FT dx1200") && id.startsWith("ID058")) {
        adds(RadioModeMask::of({"CW-R", "FSK", "FSK-R", "Packet", "PKT-U", "PKT-L"}));
        return true;
    }
    if (title == QLatin1String("Yaesu FT dx5000") && id.startsWith("ID0362")) {
        adds(RadioModeMask::of({"CW-R", "FSK", "FSK-R", "Packet", "PKT-FM", "PKT-U", "PKT-L"}));
        return true;
    }
    return false;
}

void RadioIdentification::send(const QByteArray &command) { m_port.sendRadioCommand(PString::fromBytes(command)); }

// Returns the number of bytes received, which callers compare with count when only a complete
// reply will do. The timeout is in sixtieths of a second, so 30 is half a second.
int RadioIdentification::read(int count, int timeoutSixtieths)
{
    return m_port.readRadioResponse(mBuffer, count, timeoutSixtieths);
}

// Reads with no waiting time into a local buffer, so mBuffer keeps the last real reply. Bytes that
// arrive after the call are not caught, which is why settlePause comes before some of the drains.
void RadioIdentification::drain(int count)
{
    PString discarded;
    m_port.readRadioResponse(discarded, count, 0);
}

void RadioIdentification::pause(double seconds) { m_port.timing().pause(seconds); }

// Decides whether radioIsAvailable and afterSuccess drain the port; the network port types are
// left alone.
bool RadioIdentification::portCarriesSerialBytes() const
{
    return m_environment.portType == RigPreferences::Serial || m_environment.portType == RigPreferences::Router;
}
