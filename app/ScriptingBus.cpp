#include "app/ScriptingBus.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "log/exchange/AdifRecordWriter.h"
#include "platform/DebugLog.h"

#include <QDBusConnection>
#include <QDBusError>

const QString ScriptingBus::scriptingPath = QStringLiteral("/Scripting");

ScriptingBus::ScriptingBus(AppController &app, QObject *parent) : QObject(parent), m_app(app) {}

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

QStringList ScriptingBus::qso_array() const
{
    queryKey("qso_array");
    QStringList records;
    AppEntryPanel *panel = m_app.entryPanel();
    if (!panel)
        return records;
    const AdifRecordWriter writer(panel->adifHost());
    for (const QSORecord &qso : m_app.qso_array()) {
        QByteArray record;
        if (qso && writer.appendAdifQSO(record, *qso, false))
            records.append(QString::fromUtf8(record));
    }
    return records;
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

bool ScriptingBus::logQSO() { return m_app.logQSO(); }

bool ScriptingBus::reloadLog() { return m_app.reloadLog(); }
