/*
 * Fills in and compares the record kept for one radio. The version texts are reduced to a single
 * number, from which applyVersion derives the capability flags; the constructor stores the texts
 * alone, so the flags stay false until applyVersion is called.
 */
#include "sdr/radio/RadioInstance.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"

#include <QRegularExpression>

namespace {

// The leading number of a text, as a C library's float reading takes it: 0
// when there is none.
double leadingNumber(const QString &text)
{
    // Anchored at the start, so "12abc" gives 12 and "v3" gives 0. Trailing text is ignored.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

RadioInstance::RadioInstance(std::optional<QString> ipAddress_, std::optional<int> port_,
                             std::optional<QString> model_, std::optional<QString> serialNum_,
                             std::optional<QString> name_, std::optional<QString> callsign_,
                             std::optional<QString> dpVersion_, std::optional<QString> version_,
                             std::optional<QString> status_, std::optional<QString> maxLicensedVersion,
                             std::optional<QString> radioLicenseId, std::optional<int> requiresAdditionalLicense)
    : ipAddress(std::move(ipAddress_)), port(port_), model(std::move(model_)), serialNum(std::move(serialNum_)),
      name(std::move(name_)), callsign(std::move(callsign_)), dpVersion(std::move(dpVersion_)),
      version(std::move(version_)), radio_license_id(std::move(radioLicenseId)),
      max_licensed_version(std::move(maxLicensedVersion)), requires_additional_license(requiresAdditionalLicense),
      status(std::move(status_))
{
    // A record made here counts as seen now; the default constructor leaves the time at 0.
    setLastSeenMSecs(Clock::nowMSecsSinceEpoch());
}

QString RadioInstance::flexRadioNameFromSerialNumber(const QString &serial)
{
    if (serial.isEmpty())
        return QString(QLatin1String(""));
    const QStringList groups = serial.split(QLatin1Char('-'));
    // For example, "1111-2222-3333-4444" gives "3333-4444". Empty groups count as groups, since
    // split keeps them.
    if (groups.size() != 4)
        return QString(QLatin1String(""));
    return QStringLiteral("%1-%2").arg(groups.at(2), groups.at(3));
}

double RadioInstance::versionStringToDouble(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        debugLog(QStringLiteral("versionStringToDouble:Error:%1").arg(text));
        return 0.0;
    }
    const double major = leadingNumber(parts.at(0));
    const double minor = leadingNumber(parts.at(1));
    return major + qMin(minor, 9.0) / 10.0;
}

void RadioInstance::applyVersion(const QString &text)
{
    version = text;
    fversion = versionStringToDouble(text);
    if (fversion >= 2.5)
        supportsV3_API = true;
    if (fversion >= 3.0)
        supportsMultiFlex = true;
    if (fversion >= 3.3)
        supportsNewPan = true;
}

void RadioInstance::applyDiscoveryProtocolVersion(const QString &text)
{
    dpVersion = text;
    pversion = 2.0;
    const double number = versionStringToDouble(text);
    if (number > 0)
        pversion = number;
}

bool RadioInstance::isEqual(const RadioInstance &other) const
{
    // Absent on both sides counts as different here, so a record lacking, say, its port is not
    // equal even to itself.
    const auto presentAndEqual = [](const auto &a, const auto &b) { return a && b && *a == *b; };
    if (!presentAndEqual(ipAddress, other.ipAddress) || !presentAndEqual(port, other.port)
        || !presentAndEqual(model, other.model) || !presentAndEqual(serialNum, other.serialNum)
        || !presentAndEqual(status, other.status))
        return false;
    // Equal texts, or absent on both.
    return name == other.name && callsign == other.callsign;
}
