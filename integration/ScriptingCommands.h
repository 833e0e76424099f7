#pragma once

#include <QString>
#include <QVariant>

class ScriptingCommandHost;

// What a scripting command tells its caller: nothing, or the error number
// and text of a parameter it refused.
struct ScriptResult
{
    // The platform's number for wrong arguments, the only one the suite sets.
    static constexpr int wrongArguments = 6;

    int errorNumber = 0;
    QString errorText;

    bool failed() const { return errorNumber != 0; }
    static ScriptResult ok() { return {}; }
    static ScriptResult error(const QString &text) { return {wrongArguments, text}; }
};

// The scripting command suite: each command checks its direct parameter
// (which may be of any type; only a text is accepted), logs and refuses what
// it cannot use, and otherwise calls one control operation of the delegate.
// A command that found an error does nothing else. Main thread.
class ScriptingCommands
{
public:
    explicit ScriptingCommands(ScriptingCommandHost &host);

    // "~" at the start of a path is the user's home folder.
    static QString expandTilde(const QString &path);
    // A date text "yyyy-MM-dd HH:mm:ss" (UTC); an invalid date otherwise.
    static QDateTime scriptDate(const QString &text);

    ScriptResult LogQSOCommand();
    ScriptResult ReloadLogCommand();
    ScriptResult LookupQSOCommand(const QVariant &direct);
    ScriptResult SetModeMappingCommand(const QVariant &direct);
    ScriptResult ExportADIFCommand(const QVariant &direct);
    ScriptResult ConfirmADIFCommand(const QVariant &direct);
    ScriptResult SetVFOandModeCommand(const QVariant &direct);
    ScriptResult SetSplitKhzCommand(const QVariant &direct);
    ScriptResult SetLogTimeOn(const QVariant &direct);
    ScriptResult SetLogTimeOff(const QVariant &direct);
    ScriptResult SetVFOLoggingOffsetCommand(const QVariant &direct);
    ScriptResult SetPTTCommand(const QVariant &direct);
    ScriptResult SendCWCommand(const QVariant &direct);
    ScriptResult SetRadioVolumeCommand(const QVariant &direct);
    ScriptResult SetRSTS(const QVariant &direct);
    ScriptResult SetRSTR(const QVariant &direct);
    ScriptResult SetRCVD(const QVariant &direct);
    ScriptResult SetGRID(const QVariant &direct);
    ScriptResult SetNOTE(const QVariant &direct);
    ScriptResult SetPOWER(const QVariant &direct);
    ScriptResult SetLogFrequency(const QVariant &direct);
    ScriptResult ProcessSpot(const QVariant &direct);
    ScriptResult SetLogMode(const QVariant &direct);
    ScriptResult LogString(const QVariant &direct);
    ScriptResult ImportADIFCommand(const QVariant &direct);
    ScriptResult LotwConfirmations();
    ScriptResult EqslConfirmations();

private:
    enum class TimeField { On, Off };
    ScriptResult setLogTime(const QVariant &direct, TimeField field);
    // The frame of a command whose text goes unchanged to the delegate: a
    // parameter that is not a text is logged as badLine and refused with
    // "<name>:parameter error - wrong type".
    template<typename Operation>
    ScriptResult passText(const QVariant &direct, const char *name, Operation operation);

    ScriptingCommandHost &m_host;
};
