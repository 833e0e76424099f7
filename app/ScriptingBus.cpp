/*
 * Answers scripts on the session bus by turning property reads and commands into calls on the
 * AppController. Property calls arrive through the adaptor made in the constructor; the contacts
 * are gathered and sent by a small thread pool under a delayed reply, while the other values are
 * read on the calling thread. Commands go to the integration's scripting object, and a failed
 * ScriptResult returns to the caller as a D-Bus error. The destructor leaves the bus before it
 * waits for the pool, because pool jobs use this object.
 */
#include "app/ScriptingBus.h"

#include "app/AppController.h"
#include "app/ScriptingProperties.h"
#include "app/AppIntegration.h"
#include "integration/ScriptingCommands.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMetaProperty>
#include <QThreadPool>

const QString ScriptingBus::scriptingPath = QStringLiteral("/Scripting");
const QString ScriptingBus::errorName = QStringLiteral("com.quenbrysoftware.Vellumar.Scripting.Error6");

namespace {

// Must equal the interface name in the header's class info, because readProperty and refuseWrite
// compare the caller's text with it.
const QString scriptingInterface = QStringLiteral("com.quenbrysoftware.Vellumar.Scripting");
const QString contactsProperty = QStringLiteral("qso_array");
// Replies of several scripts at once are made side by side, each writing its
// own message; more would only add memory.
constexpr int kReplyThreads = 4;

} // namespace

ScriptingBus::ScriptingBus(AppController &app, QObject *parent)
    : QObject(parent), m_app(app), m_replies(std::make_unique<QThreadPool>())
{
    // QtDBus can write a list of maps only once its type is registered; without this the qso_array
    // reply could not be sent.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    m_replies->setMaxThreadCount(kReplyThreads);
    new ScriptingProperties(*this);
}

ScriptingBus::~ScriptingBus()
{
    // Leaving the bus first keeps a new call from adding a reply job while the pool is waited for.
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(scriptingPath);
    // A reply being made reads the log through the delegate.
    m_replies->waitForDone();
}

bool ScriptingBus::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        debugLog(QStringLiteral("ScriptingBus:no session bus: %1").arg(bus.lastError().message()));
        return false;
    }
    // Only slots marked Q_SCRIPTABLE become callable; ExportAdaptors brings in
    // ScriptingProperties, which takes the property calls.
    m_registered = bus.registerObject(scriptingPath, this,
                                      QDBusConnection::ExportAllProperties | QDBusConnection::ExportScriptableSlots
                                          | QDBusConnection::ExportAdaptors);
    if (!m_registered)
        debugLog(QStringLiteral("ScriptingBus:%1 not registered: %2").arg(scriptingPath, bus.lastError().message()));
    return m_registered;
}

void ScriptingBus::queryKey(const char *key) const { m_app.delegateHandlesKey(QLatin1String(key)); }

void ScriptingBus::answer(const ScriptResult &result)
{
    // A success needs nothing here, since Qt sends the empty reply when the slot returns;
    // sendErrorReply takes that reply's place. An in-process call has no message to answer, so its
    // error is dropped.
    if (result.failed() && calledFromDBus())
        sendErrorReply(errorName, result.errorText);
}

bool ScriptingBus::isScriptingProperty(const QString &name) const
{
    // An unknown name gives -1 and QObject's own objectName gives 0. QObject has one property, so
    // both fall below the limit of 1, while qso_array, the first one declared here, has index 1
    // and passes.
    const int index = metaObject()->indexOfProperty(name.toLatin1().constData());
    return index >= QObject::staticMetaObject.propertyCount();
}

QDBusVariant ScriptingBus::readProperty(const QString &interfaceName, const QString &name)
{
    if (interfaceName != scriptingInterface) {
        sendErrorReply(QDBusError::UnknownInterface,
                       QStringLiteral("Interface %1 was not found in object %2").arg(interfaceName, scriptingPath));
        return {};
    }
    if (!isScriptingProperty(name)) {
        sendErrorReply(QDBusError::UnknownProperty, QStringLiteral("Property %1.%2 was not found in object %3")
                                                        .arg(interfaceName, name, scriptingPath));
        return {};
    }
    // The empty value returned here is never sent, as replyWithContacts has delayed the reply. An
    // in-process read falls through to property(), which runs the getter.
    if (name == contactsProperty && calledFromDBus()) {
        replyWithContacts(std::nullopt);
        return {};
    }
    return QDBusVariant(property(name.toLatin1().constData()));
}

QVariantMap ScriptingBus::readAllProperties()
{
    QVariantMap values;
    const QMetaObject *meta = metaObject();
    // Starting at QObject's property count leaves objectName out of the answer.
    for (int index = QObject::staticMetaObject.propertyCount(); index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        const QString name = QString::fromLatin1(property.name());
        // For a D-Bus call the contacts are left out here and added on the reply thread; an
        // in-process caller gets them in the returned map.
        if (name != contactsProperty || !calledFromDBus())
            values.insert(name, property.read(this));
    }
    if (calledFromDBus())
        replyWithContacts(values);
    return values;
}

void ScriptingBus::refuseWrite(const QString &interfaceName, const QString &name)
{
    if (interfaceName != scriptingInterface)
        sendErrorReply(QDBusError::UnknownInterface,
                       QStringLiteral("Interface %1 was not found in object %2").arg(interfaceName, scriptingPath));
    else if (!isScriptingProperty(name))
        sendErrorReply(QDBusError::UnknownProperty, QStringLiteral("Property %1.%2 was not found in object %3")
                                                        .arg(interfaceName, name, scriptingPath));
    else
        sendErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("Property %1.%2 is read-only").arg(interfaceName, name));
}

void ScriptingBus::replyWithContacts(std::optional<QVariantMap> otherValues)
{
    // The shown list is refreshed here, as for every property; the maps
    // (kept while the log is unchanged) and the message, the costly part,
    // are made on a reply thread.
    queryKey("qso_array");
    // Must be set before the slot returns, or Qt would send the empty return value as the reply.
    setDelayedReply(true);
    // The message and connection are available only while the call is being handled, so the job
    // takes its own copies.
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    m_replies->start([this, call, bus, otherValues = std::move(otherValues)]() mutable {
        // Runs on a pool thread, with up to four such jobs at once, so qsoArrayFieldMaps() has to
        // allow calls from several threads.
        const QVariant contacts = QVariant::fromValue(m_app.qsoArrayFieldMaps());
        QVariant answer;
        // The optional tells the two calls apart: Get passes nullopt and is answered with one
        // variant, GetAll passes its map and is answered with that map plus qso_array. Even an
        // empty map counts as GetAll.
        if (otherValues) {
            otherValues->insert(contactsProperty, contacts);
            answer = QVariant::fromValue(*otherValues);
        } else {
            answer = QVariant::fromValue(QDBusVariant(contacts));
        }
        if (!bus.send(call.createReply(answer)))
            debugLog(QStringLiteral("ScriptingBus:qso_array reply not sent: %1").arg(bus.lastError().message()));
    });
}

// Serves in-process reads on the calling thread; D-Bus reads through the adaptor go to
// replyWithContacts instead.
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
    // No key query is made, as the text does not come from the AppController; the compiled-in
    // version stands in when the application has none set.
    return version.isEmpty() ? QStringLiteral(VELLUMAR_VERSION) : version;
}

// Defines a slot that unwraps the D-Bus variant, runs the command and passes its result to
// answer(). The two names differ only for processSpot, which calls ProcessSpot; the slot name is
// what scripts see.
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

#undef VLMR_SCRIPT_COMMAND

void ScriptingBus::LogString(const QDBusVariant &direct)
{
    // The store is handed over as a function so that answerContact can refuse without running it.
    // Capturing by reference is enough, because it runs before answerContact returns.
    answerContact("LogString", [&] { return m_app.integration().scripting().LogString(direct.variant()); });
}

void ScriptingBus::ImportADIFCommand(const QDBusVariant &direct)
{
    answerContact("ImportADIFCommand", [&] { return m_app.integration().scripting().ImportADIFCommand(direct.variant()); });
}

// From the quit request on, the log closes once the running stores end: a
// contact that arrives now is refused, so the script is told it was not
// logged instead of hearing nothing of a contact that was lost.
void ScriptingBus::answerContact(const char *command, const std::function<ScriptResult()> &store)
{
    // Tested before store() is called, so a refused contact never reaches the log; the script
    // receives errorName with a text starting, for example, "LogString:".
    if (m_app.shuttingDown()) {
        debugLog(QStringLiteral("%1:quitting, contact not logged").arg(QLatin1String(command)));
        answer(ScriptResult::error(QStringLiteral("%1:Vellumar is quitting, contact not logged").arg(QLatin1String(command))));
        return;
    }
    answer(store());
}
