/*
 * Turns a received discovery datagram into a radio record. The datagram's size is checked first,
 * then the legacy tag decides between reading text at fixed offsets and unpacking a VITA packet.
 * The packet's payload is cut into key=value pieces, each key is looked up as a token number, and
 * the token selects the record member to set. Numbers are read leniently, so bad text yields 0
 * rather than a failure. No state is kept between datagrams apart from the constant token table.
 */
#include "sdr/radio/DiscoveryDatagram.h"

#include "sdr/link/VITA.h"

#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

constexpr quint16 legacyTag = 0x8013;
constexpr quint16 discoveryPacketClass = 0xFFFF;

// Legacy layout: model, serial and name fields.
constexpr qsizetype modelOffset = 16;
// The fields adjoin: the model ends at 16 + 36 = 52, and the serial at 52 + 36 = 88, where the
// name begins.
constexpr qsizetype serialOffset = 52;
constexpr qsizetype nameOffset = 88;
constexpr qsizetype textFieldBytes = 36;

// Numbering starts at 1 because 0 is what the table lookup gives for an unknown key. The values
// index nothing else here, but each must match its entry in parserTokens and its case in applyKey.
enum Token {
    Ip = 1, Port, Model, Serial, Callsign, Nickname, DiscoveryProtocolVersion, Version, Status, InUseIp,
    InUseHost, MaxLicensedVersion, RadioLicenseId, RequiresAdditionalLicense, FpcMac, WanConnected,
    MinSoftwareVersion, LicensedClients, AvailableClients, MaxPanadapters, AvailablePanadapters, MaxSlices,
    AvailableSlices, GuiClientIps, GuiClientHosts, GuiClientPrograms, GuiClientStations, GuiClientHandles,
    ExternalPortLink, LicenseIsUnknown, IsSystemModel, TurfRegion
};

// UTF-8 text from offset up to its first NUL, the field's end or the
// datagram's end, whichever comes first; nothing when the field lies outside.
QString boundedText(const QByteArray &datagram, qsizetype offset, qsizetype fieldBytes)
{
    if (offset >= datagram.size())
        return QString(QLatin1String(""));
    // A negative fieldBytes means the field runs to the end of the datagram. With 60 bytes
    // received, the serial field at 52 ends at min(60, 88) = 60, so 8 bytes are taken instead of
    // 36.
    const qsizetype end = fieldBytes < 0 ? datagram.size() : qMin(datagram.size(), offset + fieldBytes);
    const QByteArray field = datagram.mid(offset, end - offset);
    const qsizetype nul = field.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? field : field.left(nul));
}

// A signed 32-bit decimal integer at the start of the text, as a C library's
// integer reading takes it: 0 when there is none, clamped when too large.
int leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Stopping here keeps the 64-bit value from overflowing on a long run of digits.
        // 2147483648 itself must get through, since with a minus sign it is the smallest int.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            break;
    }
    value = negative ? -value : value;
    // "4992abc" gives 4992 and "abc" gives 0. For "99999999999" the loop stops at 9999999999,
    // which is clamped to 2147483647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        if (static_cast<unsigned char>(c) > 0x7F)
            return false;
    }
    return true;
}

} // namespace

// The sender's address matters to the legacy form alone, which takes the radio's address from it.
// In the VITA form the address comes from the payload's "ip" key.
std::shared_ptr<RadioInstance> DiscoveryDatagram::parse(const QByteArray &datagram, const QString &senderAddress)
{
    if (datagram.size() < minimumBytes)
        return nullptr;
    if (isLegacy(datagram))
        return parseLegacy(datagram, senderAddress);
    return parseVita(datagram);
}

// Repeats the size check because it can be called without parse, and the tag occupies bytes 4 and
// 5, which needs the full 6 bytes.
bool DiscoveryDatagram::isLegacy(const QByteArray &datagram)
{
    return datagram.size() >= minimumBytes && qFromLittleEndian<quint16>(datagram.constData() + 4) == legacyTag;
}

std::shared_ptr<RadioInstance> DiscoveryDatagram::parseLegacy(const QByteArray &datagram, const QString &senderAddress)
{
    const QString model = boundedText(datagram, modelOffset, textFieldBytes);
    const QString serial = boundedText(datagram, serialOffset, textFieldBytes);
    QString name = boundedText(datagram, nameOffset, -1);
    // A datagram of 88 bytes or fewer has no name field, so boundedText returns an empty text and
    // the name is derived from the serial number instead.
    if (name.isEmpty())
        name = RadioInstance::flexRadioNameFromSerialNumber(serial);
    return std::make_shared<RadioInstance>(senderAddress, legacyPort, model, serial, name);
}

// A null result means the packet is of another kind. An announcement whose payload cannot be used
// still gives a record, with nothing applied to it, so callers must not take a non-null result as
// a filled one.
std::shared_ptr<RadioInstance> DiscoveryDatagram::parseVita(const QByteArray &datagram)
{
    const VITA packet(datagram);
    if (!packet.classIdPresent || packet.packetClassCode != discoveryPacketClass)
        return nullptr;
    auto record = std::make_shared<RadioInstance>();
    // The byte array makes its own copy of the payload, so applyPayload does not depend on the
    // packet's buffer.
    applyPayload(QByteArray(packet.payload(), packet.payloadLength), *record);
    return record;
}

void DiscoveryDatagram::applyPayload(const QByteArray &payload, RadioInstance &record)
{
    // A payload that is not ASCII yields an empty record.
    if (!isAscii(payload))
        return;
    // Radios pad the payload to whole words with NULs; they belong to no value.
    QByteArray text = payload;
    // This must come before the split, or the last piece's value would carry the padding. A
    // payload of nothing but NULs becomes empty and ends the loop.
    while (text.endsWith('\0'))
        text.chop(1);
    const QStringList pieces = QString::fromLatin1(text).split(QLatin1Char(' '));
    for (const QString &piece : pieces) {
        // A piece without "=" has one part and is skipped. "ip=" has two, the second empty, so it
        // is applied and sets an empty value.
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() < 2)
            continue;
        applyKey(parserTokens().value(parts.at(0), 0), parts.at(1), record);
    }
}

// Pieces are applied in payload order, so when a key is repeated the later value replaces the
// earlier one. Members whose keys do not appear keep what the record already held.
void DiscoveryDatagram::applyKey(int token, const QString &value, RadioInstance &record)
{
    switch (token) {
    case Ip: record.ipAddress = value; break;
    case Port: record.port = leadingInteger(value); break;
    case Model: record.model = value; break;
    case Serial: record.serialNum = value; break;
    case Callsign: record.callsign = value; break;
    case Nickname:
        record.name = value;
        // The fallback sees just the serial number applied so far, so a "serial" piece has to come
        // before an empty "nickname" to shape the name.
        if (value.isEmpty())
            record.name = RadioInstance::flexRadioNameFromSerialNumber(record.serialNum.value_or(QString()));
        break;
    case DiscoveryProtocolVersion: record.applyDiscoveryProtocolVersion(value); break;
    case Version: record.applyVersion(value); break;
    case Status: record.status = value; break;
    case InUseIp: record.inUseIp = value; break;
    case InUseHost: record.inUseHost = value; break;
    case MaxLicensedVersion: record.max_licensed_version = value; break;
    case RadioLicenseId: record.radio_license_id = value; break;
    case RequiresAdditionalLicense: record.requires_additional_license = leadingInteger(value); break;
    case MinSoftwareVersion: record.min_software_version = value; break;
    case LicensedClients: record.licensedClients = leadingInteger(value); break;
    case AvailableClients: record.availableClients = leadingInteger(value); break;
    case MaxPanadapters: record.maxPanadapters = leadingInteger(value); break;
    case AvailablePanadapters: record.availablePanadapters = leadingInteger(value); break;
    case MaxSlices: record.maxSlices = leadingInteger(value); break;
    case AvailableSlices: record.availableSlices = leadingInteger(value); break;
    case GuiClientIps: record.guiClientIps = arrayFromCommaString(value); break;
    case GuiClientHosts: record.guiClientHosts = arrayFromCommaString(value); break;
    case GuiClientPrograms: record.guiClientPrograms = arrayFromCommaString(value); break;
    case GuiClientStations: record.guiClientStations = arrayFromCommaString(value); break;
    case GuiClientHandles: record.guiClientHandles = arrayFromCommaString(value); break;
    // Keys such as fpc_mac, wan_connected and turf_region have a token but no case, so they end
    // here together with token 0.
    default: break; // unknown and ignored keys
    }
}

QStringList DiscoveryDatagram::arrayFromCommaString(const QString &text)
{
    // Splitting an empty text would give a list with one empty entry, which would look like one
    // client. Empty entries inside a text are kept: "a,,b" gives three.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(','));
}

// The table is built on the first call, which C++ makes safe across threads, and is then shared by
// reference. Lookup is case-sensitive, so "IP" would not find "ip".
const QHash<QString, int> &DiscoveryDatagram::parserTokens()
{
    static const QHash<QString, int> tokens{
        {QStringLiteral("ip"), Ip},
        {QStringLiteral("port"), Port},
        {QStringLiteral("model"), Model},
        {QStringLiteral("serial"), Serial},
        {QStringLiteral("callsign"), Callsign},
        {QStringLiteral("nickname"), Nickname},
        {QStringLiteral("discovery_protocol_version"), DiscoveryProtocolVersion},
        {QStringLiteral("version"), Version},
        {QStringLiteral("status"), Status},
        {QStringLiteral("inuse_ip"), InUseIp},
        {QStringLiteral("inuse_host"), InUseHost},
        {QStringLiteral("max_licensed_version"), MaxLicensedVersion},
        {QStringLiteral("radio_license_id"), RadioLicenseId},
        {QStringLiteral("requires_additional_license"), RequiresAdditionalLicense},
        {QStringLiteral("fpc_mac"), FpcMac},
        {QStringLiteral("wan_connected"), WanConnected},
        {QStringLiteral("min_software_version"), MinSoftwareVersion},
        {QStringLiteral("licensed_clients"), LicensedClients},
        {QStringLiteral("available_clients"), AvailableClients},
        {QStringLiteral("max_panadapters"), MaxPanadapters},
        {QStringLiteral("available_panadapters"), AvailablePanadapters},
        {QStringLiteral("max_slices"), MaxSlices},
        {QStringLiteral("available_slices"), AvailableSlices},
        {QStringLiteral("gui_client_ips"), GuiClientIps},
        {QStringLiteral("gui_client_hosts"), GuiClientHosts},
        {QStringLiteral("gui_client_programs"), GuiClientPrograms},
        {QStringLiteral("gui_client_stations"), GuiClientStations},
        {QStringLiteral("gui_client_handles"), GuiClientHandles},
        {QStringLiteral("external_port_link"), ExternalPortLink},
        {QStringLiteral("license_is_unknown"), LicenseIsUnknown},
        {QStringLiteral("is_system_model"), IsSystemModel},
        {QStringLiteral("turf_region"), TurfRegion},
    };
    return tokens;
}
