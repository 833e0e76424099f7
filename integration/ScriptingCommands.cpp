/*
 * Turns the single parameter of a script command into a call on the host. A command checks that
 * the parameter is text, splits or converts it where the host wants words, numbers or dates, calls
 * the host and answers with a ScriptResult. Commands that hand their text over with no more than
 * the type check share passText; those with several fields, an empty check or their own log
 * wording do the steps themselves. No state is kept between commands, so they can come in any
 * order.
 */
#include "integration/ScriptingCommands.h"

#include <algorithm>

#include "core/DateTimeHelpers.h"
#include "core/LenientNumber.h"
#include "integration/ScriptingCommandHost.h"
#include "platform/DebugLog.h"

#include <QDir>
#include <QStringList>

namespace {

// Tests the exact type, not whether a conversion is possible: a number is refused although
// QVariant could turn it into text, and so is a missing parameter.
bool isScriptText(const QVariant &direct) { return direct.metaType().id() == QMetaType::QString; }

// The parameter's type, as the wrong-type log lines name it.
QString scriptTypeName(const QVariant &direct)
{
    // An invalid variant has no type name, so a fixed text stands in for it in the log line.
    return direct.isValid() ? QString::fromLatin1(direct.typeName()) : QStringLiteral("(null)");
}

// The number at the start of the text, 0 when there is none.
double scriptNumber(const QString &text) { return LenientNumber::leadingDouble(text.trimmed().toUtf8()); }

// Gives the log and the script separate texts, because the log line often carries details, such as
// the type received, that the script's error leaves out.
ScriptResult refuseWrongType(const QString &badLine, const QString &errorText)
{
    debugLog(badLine);
    return ScriptResult::error(errorText);
}

} // namespace

// Only a reference is held, so the host must outlive this object.
ScriptingCommands::ScriptingCommands(ScriptingCommandHost &host) : m_host(host) {}

// Expands only the user's own home folder: "~/logs/a.adi" becomes the home path plus
// "/logs/a.adi", the slash coming from mid(1). A form such as "~other/a.adi" and a tilde further
// inside the path are returned unchanged.
QString ScriptingCommands::expandTilde(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// The result can be an invalid date when the text is not one; setLogTime tests for that before it
// calls the host.
QDateTime ScriptingCommands::scriptDate(const QString &text) { return dateFromADIFString(text); }

// Puts the name in front of both the log line and the error, so it must be spelled as scripts
// should see it. Empty text is not refused here but reaches the operation as it is.
template<typename Operation>
ScriptResult ScriptingCommands::passText(const QVariant &direct, const char *name, Operation operation)
{
    const QString command = QLatin1String(name);
    if (!isScriptText(direct))
        return refuseWrongType(command + QLatin1String(":bad parameter"), command + QLatin1String(":parameter error - wrong type"));
    // Runs before passText returns, which is why the callers' lambdas can capture this without any
    // lifetime concern.
    operation(direct.toString());
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::LogQSOCommand()
{
    // The host's bool is not handed on: ok tells the script that the command was delivered, not
    // that a contact was logged. ReloadLogCommand and LookupQSOCommand answer the same way.
    m_host.logQSO();
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::ReloadLogCommand()
{
    m_host.reloadLog();
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::LookupQSOCommand(const QVariant &direct)
{
    if (!isScriptText(direct))
        return refuseWrongType(QStringLiteral("LookupQSOCommand:bad parameter"),
                         QStringLiteral("lookupQSOCommand:parameter error - wrong type"));
    m_host.lookupQSO(direct.toString());
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::SetModeMappingCommand(const QVariant &direct)
{
    // A parameter of another type is let pass without an error.
    if (!isScriptText(direct))
        return ScriptResult::ok();
    const QString text = direct.toString();
    // Empty parts are kept, so the words must be parted by exactly one space. "A  B" with two
    // spaces gives three parts and fails the count, while "A " gives two and fails the empty check
    // below.
    const QStringList words = text.split(QLatin1Char(' '));
    // Built ahead of the checks because both refusals log the same line with the full text.
    const QString badLine =
        QStringLiteral("setModeMappingCommand:AppleScript:performDefaultImplementation:bad parameter:directParameter:[%1]")
            .arg(text);
    if (words.size() != 2) {
        debugLog(badLine);
        return ScriptResult::error(QStringLiteral("setModeMappingCommand:parameter error = wrong number of parameters"));
    }
    if (words.at(0).isEmpty() || words.at(1).isEmpty()) {
        debugLog(badLine);
        return ScriptResult::error(QStringLiteral("setModeMappingCommand:parameter error - nil parameter"));
    }
    m_host.setModeMappingCommand(words.at(0), words.at(1));
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::ExportADIFCommand(const QVariant &direct)
{
    if (!isScriptText(direct))
        return refuseWrongType(QStringLiteral("ExportADIFCommand: Expected String parameter, got %1").arg(scriptTypeName(direct)),
                         QStringLiteral("exportADIFCommand:Expected 1 2, 3 or 4 parameters separated by commas"));
    const QString text = direct.toString();
    debugLog(QStringLiteral("ExportADIFCommand:directParameter:[%1]").arg(text));
    // Splitting always yields at least one part, even for empty text, so reading parts.at(0) below
    // is in range. A comma cannot be part of the path, since there is no quoting.
    const QStringList parts = text.split(QLatin1Char(','));
    // The command takes four parameters at most: a text of many commas
    // must not write a line for each.
    constexpr qsizetype loggedParts = 4;
    // With six parts this logs numbers 0 to 3, and the line after the loop reports 2 more. Both
    // arguments of std::min have to be qsizetype for its type to be deduced.
    for (qsizetype index = 0; index < std::min(parts.size(), loggedParts); ++index)
        debugLog(QStringLiteral("ExportADIFCommand: %1 [%2]").arg(index).arg(parts.at(index)));
    if (parts.size() > loggedParts)
        debugLog(QStringLiteral("ExportADIFCommand: %1 more parameters not used").arg(parts.size() - loggedParts));

    const QString path = expandTilde(parts.at(0));
    QDateTime startDate;
    QDateTime endDate;
    bool stamp = false;
    // A 1 anywhere in the field switches the flag on, so "1", " 1" and "01" all count; any text
    // without a 1, empty included, leaves it off.
    const auto stampFlag = [](const QString &part) { return part.contains(QLatin1Char('1')); };
    if (parts.size() == 2) {
        // A date alone is read as the flag: a date holds a 1 as often as not.
        stamp = stampFlag(parts.at(1));
    } else if (parts.size() >= 3) {
        // An empty field leaves its date as a default, invalid QDateTime, so a script can give
        // only an end date by leaving the second field empty: "a.adi,,END".
        if (!parts.at(1).isEmpty())
            startDate = scriptDate(parts.at(1));
        if (!parts.at(2).isEmpty())
            endDate = scriptDate(parts.at(2));
        if (parts.size() == 4)
            stamp = stampFlag(parts.at(3));
    }
    QString refusal;
    // The host fills in the reason when it returns false, and the script receives that reason
    // after the command's name.
    if (!m_host.ExportADIFCommand(path, startDate, endDate, stamp, &refusal))
        return ScriptResult::error(QStringLiteral("exportADIFCommand:%1").arg(refusal));
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::ConfirmADIFCommand(const QVariant &direct)
{
    if (!isScriptText(direct))
        return refuseWrongType(QStringLiteral("ConfirmADIFCommand: Expected String parameter, got %1").arg(scriptTypeName(direct)),
                         QStringLiteral("confirmADIFCommand:parameter error - wrong type"));
    const QString text = direct.toString();
    const QStringList parts = text.split(QLatin1Char(','));
    // Any comma makes a second part, so a path that contains one is refused here rather than cut
    // short.
    if (parts.size() > 1) {
        debugLog(QStringLiteral("ConfirmADIFCommand: Expected 1 parameter, got %1").arg(parts.size()));
        return ScriptResult::error(QStringLiteral("confirmADIFCommand:parameter error - wromng number of parameters"));
    }
    if (text.isEmpty()) {
        debugLog(QStringLiteral("ConfirmADIFCommand: Parameter is null"));
        return ScriptResult::error(QStringLiteral("confirmADIFCommand:parameter error - nil parameter"));
    }
    QString refusal;
    // Passes the whole text, which at this point is known to be one non-empty part. As with the
    // export, a refusal by the host becomes the script's error.
    if (!m_host.confirmAdif(expandTilde(text), &refusal))
        return ScriptResult::error(QStringLiteral("confirmADIFCommand:%1").arg(refusal));
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::SetVFOandModeCommand(const QVariant &direct)
{
    const QString badLine = QStringLiteral("setVFOandModeCommand:bad parameter");
    if (!isScriptText(direct))
        return refuseWrongType(badLine, QStringLiteral("setVFOandModeCommand:parameter error - wrong type"));
    // Frequency first, then mode, with exactly one space between them, as in "14.074 USB". A
    // doubled, leading or trailing space produces an extra or an empty part and is refused below.
    const QStringList words = direct.toString().split(QLatin1Char(' '));
    if (words.size() != 2) {
        debugLog(badLine);
        return ScriptResult::error(QStringLiteral("setVFOandModeCommand:parameter error - wrong number of parameters"));
    }
    if (words.at(0).isEmpty() || words.at(1).isEmpty()) {
        debugLog(badLine);
        return ScriptResult::error(QStringLiteral("setVFOandModeCommand:parameter error - nil parameter"));
    }
    // The frequency word is converted to a number in MHz, while the mode word goes on as text
    // without being compared with any list.
    m_host.queueFrequencyAndModeString(scriptNumber(words.at(0)), words.at(1));
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::SetSplitKhzCommand(const QVariant &direct)
{
    if (!isScriptText(direct))
        return refuseWrongType(QStringLiteral("setSplitKhzCommand:bad parameter"),
                         QStringLiteral("setSplitKhzCommand:parameter error - wrong type"));
    const QStringList words = direct.toString().split(QLatin1Char(' '));
    // Any space counts as a separator, so "5 up" and " 5" are both refused as two parameters.
    if (words.size() > 1) {
        debugLog(QStringLiteral("setSplitKhzCommand:bad parameter - wrong number of parameters"));
        return ScriptResult::error(QStringLiteral("setSplitKhzCommand:parameter error - wrong number of parameters"));
    }
    // The list is never empty after a split, so at(0) is in range; empty text arrives here as one
    // empty word.
    if (words.at(0).isEmpty()) {
        debugLog(QStringLiteral("SetSplitKhzCommand:error:parameters[0]:[%1]").arg(words.at(0)));
        return ScriptResult::error(QStringLiteral("setSplitKhzCommand:parameter error - nil parameter"));
    }
    m_host.queueSplitkHz(scriptNumber(words.at(0)));
    return ScriptResult::ok();
}

// Serves both time commands. The field selects the host call and the names used in messages, which
// start with a capital in the log and a small letter in the error.
ScriptResult ScriptingCommands::setLogTime(const QVariant &direct, TimeField field)
{
    const QString logName = field == TimeField::On ? QStringLiteral("SetLogTimeOn") : QStringLiteral("SetLogTimeOff");
    const QString errorName = field == TimeField::On ? QStringLiteral("setLogTimeOn") : QStringLiteral("setLogTimeOff");
    if (!isScriptText(direct))
        return refuseWrongType(logName + QLatin1String(":bad parameter"), errorName + QLatin1String(":parameter error - wrong type"));
    const QString text = direct.toString();
    // Tested before the conversion so that empty text is reported as a missing parameter and not
    // as an invalid date.
    if (text.isEmpty()) {
        debugLog(logName + QLatin1String(":null parameter"));
        return ScriptResult::error(errorName + QLatin1String(":parameter error - nil parameter"));
    }
    const QDateTime date = scriptDate(text);
    // Keeps an unreadable time away from the host, which therefore receives only valid dates from
    // this method.
    if (!date.isValid()) {
        debugLog(QStringLiteral("%1:invalid time string:[%2]").arg(logName, text));
        return ScriptResult::error(errorName + QLatin1String(":parameter error - invalid date"));
    }
    if (field == TimeField::On)
        m_host.setLogTimeOn(date);
    else
        m_host.setLogTimeOff(date);
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::SetLogTimeOn(const QVariant &direct) { return setLogTime(direct, TimeField::On); }
ScriptResult ScriptingCommands::SetLogTimeOff(const QVariant &direct) { return setLogTime(direct, TimeField::Off); }

ScriptResult ScriptingCommands::SetVFOLoggingOffsetCommand(const QVariant &direct)
{
    // The offset stays text all the way; its reading is left to the host, unlike the split, which
    // is converted here.
    return passText(direct, "setVFOLoggingOffsetCommand",
                    [this](const QString &text) { m_host.SetVFOLoggingOffsetCommand(text); });
}

ScriptResult ScriptingCommands::SetPTTCommand(const QVariant &direct)
{
    return passText(direct, "setPTTCommand", [this](const QString &text) { m_host.setPTTQueued(text); });
}

ScriptResult ScriptingCommands::SendCWCommand(const QVariant &direct)
{
    // Does not use passText because the log line and the error spell the command differently, and
    // passText has one name for both.
    if (!isScriptText(direct))
        return refuseWrongType(QStringLiteral("SendCWCommand:bad parameter"),
                         QStringLiteral("sendCWCommand:parameter error - wrong type"));
    m_host.sendCWMacro(direct.toString());
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::SetRadioVolumeCommand(const QVariant &direct)
{
    // The text is trimmed and its leading number taken, so " 50%" sets 50.
    return passText(direct, "setRadioVolumeCommand",
                    [this](const QString &text) { m_host.setRadioVolume(scriptNumber(text)); });
}

ScriptResult ScriptingCommands::SetRSTS(const QVariant &direct)
{
    return passText(direct, "setRSTS", [this](const QString &text) { m_host.setRstSent(text); });
}

ScriptResult ScriptingCommands::SetRSTR(const QVariant &direct)
{
    return passText(direct, "setRSTR", [this](const QString &text) { m_host.setRstReceived(text); });
}

ScriptResult ScriptingCommands::SetRCVD(const QVariant &direct)
{
    return passText(direct, "setRCVD", [this](const QString &text) { m_host.setRCVD(text); });
}

ScriptResult ScriptingCommands::SetGRID(const QVariant &direct)
{
    return passText(direct, "setGRID", [this](const QString &text) { m_host.setGRID(text); });
}

ScriptResult ScriptingCommands::SetNOTE(const QVariant &direct)
{
    return passText(direct, "setNOTE", [this](const QString &text) { m_host.setNOTE(text); });
}

ScriptResult ScriptingCommands::SetPOWER(const QVariant &direct)
{
    return passText(direct, "setPOWER", [this](const QString &text) { m_host.setPOWER(text); });
}

ScriptResult ScriptingCommands::SetLogFrequency(const QVariant &direct)
{
    // Handed over as text, since the host's setLogFrequency takes a string, whereas
    // SetVFOandModeCommand converts its frequency to a double.
    return passText(direct, "setLogFrequency", [this](const QString &text) { m_host.setLogFrequency(text); });
}

ScriptResult ScriptingCommands::ProcessSpot(const QVariant &direct)
{
    // The source is the script's, whatever the line says.
    return passText(direct, "processSpot", [this](const QString &text) {
        // The keys "line" and "source" are the ones the host's intake names, so they must change
        // together with it.
        m_host.processExternalClusterLine({{QStringLiteral("line"), text}, {QStringLiteral("source"), QStringLiteral("Script")}});
    });
}

ScriptResult ScriptingCommands::SetLogMode(const QVariant &direct)
{
    return passText(direct, "setLogMode", [this](const QString &text) { m_host.setLogMode(text); });
}

ScriptResult ScriptingCommands::LogString(const QVariant &direct)
{
    if (!isScriptText(direct))
        return refuseWrongType(QStringLiteral("LogString: Expected String parameter, got %1").arg(scriptTypeName(direct)),
                         QStringLiteral("logString:parameter error - wrong type"));
    const QString text = direct.toString();
    if (text.isEmpty()) {
        debugLog(QStringLiteral("LogString: No log string Text"));
        return ScriptResult::error(QStringLiteral("logString:parameter error - nil parameter"));
    }
    // A line the host cannot parse is recorded in the log with its text, and the script still gets
    // ok. Errors go back only for a wrong type or empty text.
    if (!m_host.logString(text))
        debugLog(QStringLiteral("LogString:Error parsing log string:[%1]").arg(text));
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::ImportADIFCommand(const QVariant &direct)
{
    // Written before the type check, so a refused call leaves this trace as well.
    debugLog(QStringLiteral("ImportADIFCommand:AppleScript"));
    if (!isScriptText(direct))
        return refuseWrongType(QStringLiteral("ImportADIFCommand: Expected String parameter, got %1").arg(scriptTypeName(direct)),
                         QStringLiteral("importADIFCommand:parameter error - wrong type"));
    const QString text = direct.toString();
    if (text.isEmpty()) {
        debugLog(QStringLiteral("ImportADIFCommand: No ADIF Text"));
        return ScriptResult::error(QStringLiteral("importADIFCommand:parameter error - nil parameter"));
    }
    // The two flags ask the host to sort and reload, and to include the address. A false result
    // means no contact was added; it is logged, and the answer stays ok.
    if (!m_host.importOneADIFRecord(text, true, true))
        debugLog(QStringLiteral("ImportADIFCommand:Error parsing ADIF:[%1]").arg(text));
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::LotwConfirmations()
{
    // The host call returns nothing, so ok says only that it was made; EqslConfirmations works
    // alike.
    m_host.lotwConfirmations();
    return ScriptResult::ok();
}

ScriptResult ScriptingCommands::EqslConfirmations()
{
    m_host.eqslConfirmations();
    return ScriptResult::ok();
}
