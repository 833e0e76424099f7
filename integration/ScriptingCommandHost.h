#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// The delegate's control operations the scripting commands call, once their
// direct parameter has passed its checks. Frequencies are MHz, splits kHz.
class ScriptingCommandHost
{
public:
    virtual ~ScriptingCommandHost() = default;

    virtual bool logQSO() = 0;
    virtual bool reloadLog() = 0;
    // Looks up a new contact holding the call.
    virtual bool lookupQSO(const QString &call) = 0;
    virtual void setModeMappingCommand(const QString &radioMode, const QString &logMode) = 0;
    // Both false, with the reason in *refusal, when the file was refused at
    // once (a device, a pipe, a folder...): the caller is told, not answered
    // success.
    virtual bool ExportADIFCommand(const QString &path, const QDateTime &startDate, const QDateTime &endDate,
                                   bool stampQSLSent, QString *refusal) = 0;
    virtual bool confirmAdif(const QString &path, QString *refusal) = 0;
    virtual void queueFrequencyAndModeString(double megahertz, const QString &mode) = 0;
    virtual void queueSplitkHz(double kilohertz) = 0;
    virtual void setLogTimeOn(const QDateTime &date) = 0;
    virtual void setLogTimeOff(const QDateTime &date) = 0;
    virtual void SetVFOLoggingOffsetCommand(const QString &offset) = 0;
    virtual void setPTTQueued(const QString &state) = 0;
    virtual void sendCWMacro(const QString &macro) = 0;
    virtual void setRadioVolume(double volume) = 0;
    virtual void setRstSent(const QString &text) = 0;
    virtual void setRstReceived(const QString &text) = 0;
    virtual void setRCVD(const QString &text) = 0;
    virtual void setGRID(const QString &text) = 0;
    virtual void setNOTE(const QString &text) = 0;
    virtual void setPOWER(const QString &text) = 0;
    virtual void setLogFrequency(const QString &megahertz) = 0;
    virtual void setLogMode(const QString &mode) = 0;
    // The cluster controller's intake of one line ("line", "source").
    virtual void processExternalClusterLine(const QVariantMap &line) = 0;
    // True when the tab-delimited line was parsed and stored.
    virtual bool logString(const QString &line) = 0;
    // True when the ADIF record added a contact.
    virtual bool importOneADIFRecord(const QString &record, bool sortAndReload, bool withAddress) = 0;
    virtual void lotwConfirmations() = 0;
    virtual void eqslConfirmations() = 0;
};
