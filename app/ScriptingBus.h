#pragma once

#include <functional>

#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

class AppController;
class QThreadPool;
struct ScriptResult;

// The scripting suite on the session bus: the application properties
// the delegate serves (each read first refreshes the delegate's qso_array, as
// a key query does) and the 27 commands. Each command takes its direct
// parameter as a variant, so a script may hand any type; a refused parameter
// answers the error errorName with the command's text. Object scriptingPath
// on the program's own bus name; registered at start-up. Its properties are
// read through ScriptingProperties: a read of qso_array is answered from a
// reply thread, the main thread only refreshing the shown list.
class ScriptingBus : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quenbrysoftware.Vellumar.Scripting")
    // The contacts the log table shows, each a map of its fields, copied.
    Q_PROPERTY(QList<QVariantMap> qso_array READ qso_array)
    Q_PROPERTY(bool radioConnected READ radioConnected)
    Q_PROPERTY(QString currentRadioMode READ currentRadioMode)
    Q_PROPERTY(QString currentMappedMode READ currentMappedMode)
    Q_PROPERTY(QString currentFrequency READ currentFrequency)
    Q_PROPERTY(QString currentSplitKhz READ currentSplitKhz)
    Q_PROPERTY(QString currentDriverName READ currentDriverName)
    Q_PROPERTY(QString currentPower READ currentPower)
    Q_PROPERTY(double currentPowerMultiplier READ currentPowerMultiplier)
    Q_PROPERTY(QString activeCallSign READ activeCallSign)
    // The program's version text, which spotrelay reads to choose how it
    // hands cluster lines over.
    Q_PROPERTY(QString version READ version)

public:
    static const QString scriptingPath;
    // The error of a refused parameter; its number is the platform's 6
    // (wrong arguments), its message the command's text.
    static const QString errorName; // "com.quenbrysoftware.Vellumar.Scripting.Error6"

    explicit ScriptingBus(AppController &app, QObject *parent = nullptr);
    ~ScriptingBus() override;

    // Puts the object on the session bus; false (and logged) without one.
    bool registerOnSessionBus();

    // The properties interface's calls, with the answers and errors Qt
    // gives for an object's properties; a read that includes qso_array is
    // answered later, from a reply thread.
    QDBusVariant readProperty(const QString &interfaceName, const QString &name);
    QVariantMap readAllProperties();
    void refuseWrite(const QString &interfaceName, const QString &name);

    QList<QVariantMap> qso_array() const;
    bool radioConnected() const;
    QString currentRadioMode() const;
    QString currentMappedMode() const;
    QString currentFrequency() const;
    QString currentSplitKhz() const;
    QString currentDriverName() const;
    QString currentPower() const;
    double currentPowerMultiplier() const;
    QString activeCallSign() const;
    QString version() const;

public slots:
    Q_SCRIPTABLE void LogQSOCommand();
    Q_SCRIPTABLE void ReloadLogCommand();
    Q_SCRIPTABLE void LookupQSOCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetModeMappingCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void ExportADIFCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void ConfirmADIFCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetVFOandModeCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetSplitKhzCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetLogTimeOn(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetLogTimeOff(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetVFOLoggingOffsetCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetPTTCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SendCWCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetRadioVolumeCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetRSTS(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetRSTR(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetRCVD(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetGRID(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetNOTE(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetPOWER(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetLogFrequency(const QDBusVariant &direct);
    // The cluster line spotrelay hands to older versions by this name.
    Q_SCRIPTABLE void processSpot(const QDBusVariant &direct);
    Q_SCRIPTABLE void SetLogMode(const QDBusVariant &direct);
    Q_SCRIPTABLE void LogString(const QDBusVariant &direct);
    Q_SCRIPTABLE void ImportADIFCommand(const QDBusVariant &direct);
    Q_SCRIPTABLE void LotwConfirmations();
    Q_SCRIPTABLE void EqslConfirmations();

private:
    // The delegate's answer to the key query, which refreshes qso_array.
    void queryKey(const char *key) const;
    // Sends a refused parameter's error to the calling script.
    void answer(const ScriptResult &result);
    // A contact sent once the quit has begun: the log is about to close.
    void answerContact(const char *command, const std::function<ScriptResult()> &store);
    bool isScriptingProperty(const QString &name) const;
    // Delays the reply to the current call and sends it from a reply thread:
    // the contacts as a variant, or with the other values (read here) as all
    // the properties.
    void replyWithContacts(std::optional<QVariantMap> otherValues);

    AppController &m_app;
    bool m_registered = false;
    // The threads that make and send the contacts' replies; waited for
    // before the object goes.
    std::unique_ptr<QThreadPool> m_replies;
};
