/*
 * Turns a radio set into a CBOR map and back, one key per field. Writing stores each field even at
 * its default, and reading goes through four small typed readers that fall back to that same
 * default, so loading has no failure result: a damaged map just gives a partly filled set. The two
 * directions list the keys separately, so a new field has to be added to both under the same
 * spelling and with the reader that fits its type.
 */
#include "rig/core/RadioSettingObjectNew.h"

#include "platform/KeyedArchive.h"

namespace {

// The archive keys, in the order they are written. Two fields keep the
// shorter key names the archive has always used.
QString text(const QCborMap &coder, const char *key)
{
    // A missing key comes back as an undefined value, so the one type test covers both a missing
    // and a mistyped entry.
    const QCborValue value = coder.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Takes only a CBOR integer: a baud rate stored as 9600 reads as 9600, but one stored as the
// double 9600.0 reads as 0.
int integer(const QCborMap &coder, const char *key)
{
    const QCborValue value = coder.value(QLatin1String(key));
    return value.isInteger() ? int(value.toInteger()) : 0;
}

// Accepts integers as well, so a whole volume stored as 5 reads as 5.0 and not as 0.
double number(const QCborMap &coder, const char *key)
{
    const QCborValue value = coder.value(QLatin1String(key));
    return value.isDouble() || value.isInteger() ? value.toDouble() : 0.0;
}

// Only a real CBOR boolean can give true; the integer 1 reads as false.
bool flag(const QCborMap &coder, const char *key)
{
    const QCborValue value = coder.value(QLatin1String(key));
    return value.isBool() && value.toBool();
}

} // namespace

QCborMap RadioSettingObjectNew::encodeWithCoder() const
{
    QCborMap coder = KeyedArchive::newObject(QString::fromLatin1(className));
    coder.insert(QStringLiteral("settingName"), settingName);
    coder.insert(QStringLiteral("portType"), portType);
    coder.insert(QStringLiteral("portName"), portName);
    coder.insert(QStringLiteral("driverName"), driverName);
    // This key and the next lack the Name ending of their fields. Respelling them here or in
    // initWithCoder would make the method names in existing archives read as empty.
    coder.insert(QStringLiteral("pttMethod"), pttMethodName);
    coder.insert(QStringLiteral("cwMethod"), cwMethodName);
    coder.insert(QStringLiteral("pttPortName"), pttPortName);
    coder.insert(QStringLiteral("speechChannel"), speechChannel);
    coder.insert(QStringLiteral("customName"), customName);
    coder.insert(QStringLiteral("boundGuiClient"), boundGuiClient);
    coder.insert(QStringLiteral("icomAddress"), icomAddress);
    coder.insert(QStringLiteral("baudRate"), baudRate);
    coder.insert(QStringLiteral("stopBits"), stopBits);
    coder.insert(QStringLiteral("volume"), volume);
    coder.insert(QStringLiteral("squelch"), squelch);
    coder.insert(QStringLiteral("commandDelay"), commandDelay);
    coder.insert(QStringLiteral("splitDelay"), splitDelay);
    coder.insert(QStringLiteral("reportPower"), reportPower);
    coder.insert(QStringLiteral("enableMKIIDecoding"), enableMKIIDecoding);
    coder.insert(QStringLiteral("autoTuneModeFirst"), autoTuneModeFirst);
    coder.insert(QStringLiteral("runPollInThread"), runPollInThread);
    coder.insert(QStringLiteral("sendIcomFilterWidth"), sendIcomFilterWidth);
    coder.insert(QStringLiteral("requiresIcomEcho"), requiresIcomEcho);
    coder.insert(QStringLiteral("dtr"), dtr);
    coder.insert(QStringLiteral("rts"), rts);
    return coder;
}

// The class name in the map is not checked. An empty map gives a set whose isEmpty() is true,
// because the port type reads as no text.
RadioSettingObjectNew RadioSettingObjectNew::initWithCoder(const QCborMap &coder)
{
    RadioSettingObjectNew set;
    set.settingName = text(coder, "settingName");
    set.portType = text(coder, "portType");
    set.portName = text(coder, "portName");
    set.driverName = text(coder, "driverName");
    set.pttMethodName = text(coder, "pttMethod");
    set.cwMethodName = text(coder, "cwMethod");
    set.pttPortName = text(coder, "pttPortName");
    set.speechChannel = text(coder, "speechChannel");
    set.customName = text(coder, "customName");
    set.boundGuiClient = text(coder, "boundGuiClient");
    set.icomAddress = integer(coder, "icomAddress");
    set.baudRate = integer(coder, "baudRate");
    set.stopBits = integer(coder, "stopBits");
    set.volume = number(coder, "volume");
    set.squelch = number(coder, "squelch");
    set.commandDelay = number(coder, "commandDelay");
    set.splitDelay = number(coder, "splitDelay");
    // An absent flag reads as false, so a new flag should be worded so that false suits archives
    // written before it existed.
    set.reportPower = flag(coder, "reportPower");
    set.enableMKIIDecoding = flag(coder, "enableMKIIDecoding");
    set.autoTuneModeFirst = flag(coder, "autoTuneModeFirst");
    set.runPollInThread = flag(coder, "runPollInThread");
    set.sendIcomFilterWidth = flag(coder, "sendIcomFilterWidth");
    set.requiresIcomEcho = flag(coder, "requiresIcomEcho");
    set.dtr = flag(coder, "dtr");
    set.rts = flag(coder, "rts");
    return set;
}
