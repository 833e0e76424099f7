#include "app/ScriptingBus.h"

#include "app/AppController.h"
#include "app/AppIntegration.h"
#include "integration/ScriptingCommands.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>

const QString ScriptingBus::scriptingPath = QStringLiteral("/Scripting");
const QString ScriptingBus::errorName = QStringLiteral("com.quenbrysoftware.Vellumar.Scripting.Error6");

ScriptingBus::ScriptingBus(AppController &app, QObject *parent) : QObject(parent), m_app(app)
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

ScriptingBus::~ScriptingBus()
{
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(scriptingPath);
}

bool ScriptingBus::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        debugLog(QStringLiteral("ScriptingBus:no session bus: %1").arg(bus.lastError().message()));
        return false;
    }
    m_registered = bus.registerObject(scriptingPath, this,
                                      QDBusConnection::ExportAllProperties | QDBusConnection::ExportScriptableSlots);
    if (!m_registered)
        debugLog(QStringLiteral("ScriptingBus:%1 not registered: %2").arg(scriptingPath, bus.lastError().message()));
    return m_registered;
}

void ScriptingBus::queryKey(const char *key) const { m_app.delegateHandlesKey(QLatin1String(key)); }

void ScriptingBus::answer(const ScriptResult &result)
{
    if (result.failed() && calledFromDBus())
        sendErrorReply(errorName, result.errorText);
}

QList<QVariantMap> ScriptingBus::qso_array() const
{
    queryKey("qso_array");
    return m_app.qsoArrayFieldMaps();
}

bool ScriptingBus::radioConnected() const
{
    queryKey("radioConnected");
    return m_app.radioConnected();
}

QString ScriptingBus::currentRadioMode() const
{
    queryKey("currentRadioMode");
    return m_app.currentRadioMode();
}

QString ScriptingBus::currentMappedMode() const
{
    queryKey("currentMappedMode");
    return m_app.currentMappedMode();
}

QString ScriptingBus::currentFrequency() const
{
    queryKey("currentFrequency");
    return m_app.currentFrequency();
}

QString ScriptingBus::currentSplitKhz() const
{
    queryKey("currentSplitKhz");
    return m_app.currentSplitKhz();
}

QString ScriptingBus::currentDriverName() const
{
    queryKey("currentDriverName");
    return m_app.currentDriverName();
}

QString ScriptingBus::currentPower() const
{
    queryKey("currentPower");
    return m_app.currentPower();
}

double ScriptingBus::currentPowerMultiplier() const
{
    queryKey("currentPowerMultiplier");
    return m_app.currentPowerMultiplier();
}

QString ScriptingBus::activeCallSign() const
{
    queryKey("activeCallSign");
    return m_app.activeCallSign();
}

QString ScriptingBus::version() const
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(VELLUMAR_VERSION) : version;
}

#define VLMR_SCRIPT_COMMAND(slot, command)                                                                        \
    void ScriptingBus::slot(const QDBusVariant &direct) { answer(m_app.integration().scripting().command(direct.variant())); }

void ScriptingBus::LogQSOCommand() { answer(m_app.integration().scripting().LogQSOCommand()); }
void ScriptingBus::ReloadLogCommand() { answer(m_app.integration().scripting().ReloadLogCommand()); }
void ScriptingBus::LotwConfirmations() { answer(m_app.integration().scripting().LotwConfirmations()); }
void ScriptingBus::EqslConfirmations() { answer(m_app.integration().scripting().EqslConfirmations()); }
VLMR_SCRIPT_COMMAND(LookupQSOCommand, LookupQSOCommand)
VLMR_SCRIPT_COMMAND(SetModeMappingCommand, SetModeMappingCommand)
VLMR_SCRIPT_COMMAND(ExportADIFCommand, ExportADIFCommand)
VLMR_SCRIPT_COMMAND(ConfirmADIFCommand, ConfirmADIFCommand)
VLMR_SCRIPT_COMMAND(SetVFOandModeCommand, SetVFOandModeCommand)
VLMR_SCRIPT_COMMAND(SetSplitKhzCommand, SetSplitKhzCommand)
VLMR_SCRIPT_COMMAND(SetLogTimeOn, SetLogTimeOn)
VLMR_SCRIPT_COMMAND(SetLogTimeOff, SetLogTimeOff)
VLMR_SCRIPT_COMMAND(SetVFOLoggingOffsetCommand, SetVFOLoggingOffsetCommand)
VLMR_SCRIPT_COMMAND(SetPTTCommand, SetPTTCommand)
VLMR_SCRIPT_COMMAND(SendCWCommand, SendCWCommand)
VLMR_SCRIPT_COMMAND(SetRadioVolumeCommand, SetRadioVolumeCommand)
VLMR_SCRIPT_COMMAND(SetRSTS, SetRSTS)
VLMR_SCRIPT_COMMAND(SetRSTR, SetRSTR)
VLMR_SCRIPT_COMMAND(SetRCVD, SetRCVD)
VLMR_SCRIPT_COMMAND(SetGRID, SetGRID)
VLMR_SCRIPT_COMMAND(SetNOTE, SetNOTE)
VLMR_SCRIPT_COMMAND(SetPOWER, SetPOWER)
VLMR_SCRIPT_COMMAND(SetLogFrequency, SetLogFrequency)
VLMR_SCRIPT_COMMAND(processSpot, ProcessSpot)
VLMR_SCRIPT_COMMAND(SetLogMode, SetLogMode)
VLMR_SCRIPT_COMMAND(LogString, LogString)
VLMR_SCRIPT_COMMAND(ImportADIFCommand, ImportADIFCommand)

#undef VLMR_SCRIPT_COMMAND
