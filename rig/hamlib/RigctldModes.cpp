/*
 * Translates mode words to mode numbers through a fixed table and back through a switch, both
 * falling back to USB. The two are not exact inverses: "ams" and "sam" both read as 30, which goes
 * out as "SAM" or "AM".
 */
#include "rig/hamlib/RigctldModes.h"

#include <QHash>

namespace RigctldModes {

unsigned rigctlTagToMode(const QString &token, bool *known)
{
    static const QHash<QString, unsigned> modes{
        {QStringLiteral("usb"), 12},    {QStringLiteral("lsb"), 7},     {QStringLiteral("cw"), 1},
        {QStringLiteral("cwr"), 2},     {QStringLiteral("rtty"), 34},   {QStringLiteral("rttyr"), 35},
        {QStringLiteral("am"), 24},     {QStringLiteral("fm"), 18},     {QStringLiteral("fm-d"), 19},
        {QStringLiteral("wfm"), 22},    {QStringLiteral("ams"), 30},    {QStringLiteral("pktlsb"), 8},
        {QStringLiteral("pktusb"), 13}, {QStringLiteral("pktfm"), 38},  {QStringLiteral("sam"), 30},
    };
    // The table's keys must stay lower case, since the token is trimmed and lowered before the
    // lookup: " PktUSB" finds "pktusb" and gives 13.
    const auto found = modes.constFind(token.trimmed().toLower());
    if (known)
        *known = found != modes.constEnd();
    return found != modes.constEnd() ? found.value() : 12u;
}

QString modeToRigctlTag(unsigned mode, const QSet<QString> &modeTokens, bool *known)
{
    if (known)
        *known = true;
    // This lookup respects case, so modeTokens must hold the upper-case spelling. Mode 19 goes out
    // as "FM-D" when listed; otherwise it goes out as "FM", which reads back as 18.
    auto listed = [&modeTokens](const char *finer, const char *plain) {
        const QString token = QString::fromLatin1(finer);
        return modeTokens.contains(token) ? token : QString::fromLatin1(plain);
    };
    switch (mode) {
    case 1: return QStringLiteral("CW");
    case 2: return QStringLiteral("CWR");
    case 7: return QStringLiteral("LSB");
    case 8: return QStringLiteral("PKTLSB");
    case 12: return QStringLiteral("USB");
    case 13: return QStringLiteral("PKTUSB");
    case 18: return QStringLiteral("FM");
    case 19: return listed("FM-D", "FM");
    case 22: return listed("WFM", "FM");
    case 24: return QStringLiteral("AM");
    case 30: return listed("SAM", "AM");
    case 34: return QStringLiteral("RTTY");
    case 35: return listed("RTTYR", "RTTY");
    case 38: return QStringLiteral("PKTFM");
    default:
        if (known)
            *known = false;
        return QStringLiteral("USB");
    }
}

} // namespace RigctldModes
