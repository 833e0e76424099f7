#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

// What discovery knows about one networked radio: where to reach it, what it
// is, its firmware's capabilities and its own account of free slices,
// panadapters and connected GUI clients. Discovery makes a new record for every
// announcement and, once a record is in its table, changes nothing in it but
// lastSeen; readers on other threads therefore share records freely.
//
// Fields that an announcement may leave out are optional: "absent" and
// "empty" differ in the change test and in equality.
class RadioInstance
{
public:
    RadioInstance() = default;
    // A record from a legacy announcement: address, port, model, serial and
    // name as given; each other value only when given. Derives no version
    // numbers or flags.
    RadioInstance(std::optional<QString> ipAddress, std::optional<int> port, std::optional<QString> model,
                  std::optional<QString> serialNum, std::optional<QString> name,
                  std::optional<QString> callsign = {}, std::optional<QString> dpVersion = {},
                  std::optional<QString> version = {}, std::optional<QString> status = {},
                  std::optional<QString> maxLicensedVersion = {}, std::optional<QString> radioLicenseId = {},
                  std::optional<int> requiresAdditionalLicense = {});
    RadioInstance(const RadioInstance &) = delete;
    RadioInstance &operator=(const RadioInstance &) = delete;

    // The radio's name from a serial number of four "-"-separated groups
    // A-B-C-D: "C-D"; any other serial gives "".
    static QString flexRadioNameFromSerialNumber(const QString &serial);
    // "major.minor.x.y" as major + min(minor, 9) / 10; any other shape logs and gives 0.0.
    static double versionStringToDouble(const QString &text);

    // The firmware version text, its number and the capability flags that
    // follow from it. Flags are only ever set.
    void applyVersion(const QString &text);
    // The discovery-protocol version text; its number is 2.0 unless the text
    // gives a greater one.
    void applyDiscoveryProtocolVersion(const QString &text);

    // Address, port, model, serial and status present and equal on both, then
    // name and call sign equal or absent on both.
    bool isEqual(const RadioInstance &other) const;

    qint64 lastSeenMSecs() const { return m_lastSeenMSecs.load(); }
    void setLastSeenMSecs(qint64 msecs) { m_lastSeenMSecs.store(msecs); }

    std::optional<QString> ipAddress;
    std::optional<QString> publicIp;
    std::optional<QString> public_tls_port;
    std::optional<QString> public_udp_port;
    std::optional<QString> public_upnp_tls_port;
    std::optional<QString> public_upnp_udp_port;
    std::optional<int> port;
    std::optional<QString> model;
    std::optional<QString> serialNum;
    std::optional<QString> name;
    std::optional<QString> callsign;
    std::optional<QString> dpVersion;
    double pversion = 0.0;
    double fversion = 0.0;
    bool supportsMultiFlex = false;
    bool supportsV3_API = false;
    bool supportsNewPan = false;
    std::optional<QString> version;
    std::optional<QString> radio_license_id;
    std::optional<QString> max_licensed_version;
    std::optional<QString> min_software_version;
    std::optional<int> requires_additional_license;
    std::optional<QString> status;
    std::optional<QString> inUseIp;
    std::optional<QString> inUseHost;
    bool upnpSupported = false;
    // Discovery never sets it: every connection takes the local path.
    bool wanRadio = false;
    std::optional<QString> wanHandle;
    std::optional<int> licensedClients;
    std::optional<int> availableClients;
    std::optional<int> maxPanadapters;
    std::optional<int> availablePanadapters;
    std::optional<int> maxSlices;
    std::optional<int> availableSlices;
    std::optional<QStringList> guiClientIps;
    std::optional<QStringList> guiClientHosts;
    std::optional<QStringList> guiClientPrograms;
    std::optional<QStringList> guiClientStations;
    std::optional<QStringList> guiClientHandles;

private:
    std::atomic<qint64> m_lastSeenMSecs{0};
};
