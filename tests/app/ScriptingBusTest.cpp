// The scripting properties and commands on the session bus. Runs only inside
// the private session bus of run-with-session-bus.sh (see CMakeLists.txt).

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppIntegration.h"
#include "app/AppSettings.h"
#include "app/ScriptingBus.h"
#include "platform/DispatchQueue.h"
#include "rig/core/NullRigControl.h"
#include "spots/cluster/ClusterControl.h"
#include "spots/intake/NullSpotStoreControl.h"
#include "tests/support/AppTestSupport.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "records/QSOObject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QProcess>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

namespace {

// An open port makes radioConnected true, and 14.074 must come out as the text 14.07400, so the
// test also fixes the five decimals that scripts see.
struct TunedRig : NullRigControl
{
    bool portIsOpen() const override { return true; }
    double getRxFrequency() const override { return 14.074; }
    QString currentDriverName() const override { return QStringLiteral("Dummy"); }
};

// A second connection to the bus, as a script would have: it reads the
// program's properties while the program's main thread answers.
class ScriptClient
{
public:
    // The connection has a name of its own, which makes it separate from the program's
    // sessionBus() connection. Qt returns the existing connection when a name is used twice, so
    // two clients alive together would share one.
    explicit ScriptClient(const QString &service)
        : m_service(service)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("scripting-client")))
    {
    }
    // Qt keeps named connections in a list of its own, so the name has to be released here; the
    // next test can then connect afresh under the same name.
    ~ScriptClient() { QDBusConnection::disconnectFromBus(QStringLiteral("scripting-client")); }

    // Sends the call without blocking and returns whatever reply has come, an error reply
    // included, so callers check the message type. If the time limit passes first, Qt gives back
    // an invalid message, which fails those checks.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, ScriptingBus::scriptingPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_bus.asyncCall(message);
        const auto deadline = std::chrono::steady_clock::now() + TestWait::limit;
        // Client and program share this thread. Waiting in a blocking call would stop the program
        // from answering, so each turn runs Qt's events and then the program's own main queue
        // until the reply is in.
        while (!pending.isFinished() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            DispatchQueue::main()->drain(std::chrono::milliseconds(1));
        }
        return pending.reply();
    }

    // Reads through the standard properties interface, as a script would. A refused or empty
    // answer becomes an invalid QVariant, which is how the tests tell a property that is not
    // exported from one that merely has an empty value.
    QVariant property(const char *name)
    {
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("com.quenbrysoftware.Vellumar.Scripting"), QString::fromLatin1(name)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QVariant();
        // Get answers with a D-Bus variant around the value; both layers are taken off here, so
        // callers can convert the result directly.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

private:
    QString m_service;
    QDBusConnection m_bus;
};

// The spots the program hands to its store, kept by call and source.
class ScriptingBusSpotStore : public NullSpotStoreControl
{
public:
    // A later spot for the same call replaces the earlier source, so each test line uses a call of
    // its own.
    void addSpotToList(const std::shared_ptr<DXSpotObject> &spot, bool) override
    {
        // The lock lets spots be added on one thread while the test polls on another.
        std::lock_guard lock(m_mutex);
        m_sources.insert(spot->combinedCallsign, spot->source);
    }
    // An unknown call gives an empty string, so a poll can simply ask again until the spot
    // arrives.
    QString sourceOf(const QString &call) const
    {
        std::lock_guard lock(m_mutex);
        return m_sources.value(call);
    }

private:
    // Mutable, because the const reader has to lock it too.
    mutable std::mutex m_mutex;
    QHash<QString, QString> m_sources;
};

// gdbus, as another program or a user's script runs it; the program's main
// thread answers meanwhile.
bool scriptingBusGdbus(const QStringList &arguments)
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), arguments);
    // Starting the process does not wait for it. The state is polled instead of blocking, since a
    // gdbus method call ends only after this same process has answered it.
    const bool ended = TestWait::until([&] { return gdbus.state() == QProcess::NotRunning; });
    return ended && gdbus.exitStatus() == QProcess::NormalExit && gdbus.exitCode() == 0;
}

QString scriptingBusSpotLine(const QString &call)
{
    // Builds a fixed-column cluster line from 80 spaces. Each put overwrites as many characters as
    // its text has, so the length stays 80 and later columns do not shift: the time written at
    // column 70 takes columns 70 to 74, whatever the length of the call at 26.
    QString line(80, u' ');
    const auto put = [&line](qsizetype column, const QString &text) { line.replace(column, text.size(), text); };
    put(0, QStringLiteral("DX de W3LPL:"));
    put(17, QStringLiteral("14025.0"));
    put(26, call);
    put(39, QStringLiteral("CQ"));
    put(70, QStringLiteral("1234Z"));
    return line;
}

const QString scriptingInterface = QStringLiteral("com.quenbrysoftware.Vellumar.Scripting");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QList<QVariantMap> contactMaps(const QVariant &read)
{
    // A list of maps has no ready-made Qt type on arrival; it comes as a raw QDBusArgument and has
    // to be demarshalled.
    return qdbus_cast<QList<QVariantMap>>(read.value<QDBusArgument>());
}

// The start is an offset from a fixed moment, so 0 and 600 give contacts ten minutes apart,
// 1700000000 and 1700000600, the same on each run.
QSORecord scriptedContact(const QString &call, const QString &name, qint64 startSecs)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setFirst_name(name);
    qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs, Qt::UTC));
    qso.setRx_frequency(7.025);
    qso.setMode(QStringLiteral("CW"));
    return makeQSORecord(std::move(qso));
}

// A program on the private session bus as scripts meet it. A test hands the
// program its stand-ins first, then registers the scripting object and opens
// a script's connection. The stand-ins are members, so they outlive the
// program that points at them.
class ScriptingBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the private bus the test is skipped before the program is made, so nothing is
        // registered on a user's own session bus.
        if (qEnvironmentVariable("VELLUMAR_SESSION_BUS") != QLatin1String("private"))
            GTEST_SKIP() << "needs the private session bus of run-with-session-bus.sh";
        // Cleared before the program is constructed, so that settings left by an earlier test
        // cannot reach it.
        clearPreferenceStore();
        app.emplace();
        // An empty handler takes the place of the program's own ending, so a request to terminate
        // does not end the test process.
        app->setTerminateHandler([](int) {});
    }
    void TearDown() override
    {
        // The tear-down runs after a skipped set-up as well, and then there is no program to clean
        // up after.
        if (!app)
            return;
        DispatchQueue::main()->drain();
        clearPreferenceStore();
    }
    void registerBus()
    {
        bus.emplace(*app);
        ASSERT_TRUE(bus->registerOnSessionBus());
    }
    ScriptClient &openScript()
    {
        // The program is addressed by the unique name of its own bus connection, so the client
        // does not depend on a well-known service name.
        script.emplace(QDBusConnection::sessionBus().baseService());
        return *script;
    }

    // The order of these members matters. They are destroyed from the last to the first: the
    // script's connection goes, then the scripting object, then the program, and only after that
    // the spot store and the rig it may point at.
    StandardErrorGuard keepStandardError;
    TunedRig rig;
    ScriptingBusSpotStore store;
    std::optional<AppController> app;
    std::optional<ScriptingBus> bus;
    std::optional<ScriptClient> script;
};

TEST_F(ScriptingBusTest, ScriptsReadTheRadioAndRunTheCommands)
{
    app->controllers().rig = &rig;
    registerBus();

    ScriptClient &script = openScript();
    EXPECT_EQ(script.property("currentFrequency").toString(), QStringLiteral("14.07400"));
    EXPECT_EQ(script.property("radioConnected").toBool(), true);
    EXPECT_EQ(script.property("currentDriverName").toString(), QStringLiteral("Dummy"));
    // spotrelay reads it to choose how it hands cluster lines over.
    EXPECT_EQ(script.property("version").toString(), QStringLiteral(VELLUMAR_VERSION));
    EXPECT_TRUE(script.property("qso_array").isValid()) << "no log open: an empty array";
    EXPECT_FALSE(script.property("stationCallSign").isValid()) << "not a scripting key";

    // The capture starts before the call, because the log line it looks for is written while the
    // command runs.
    LogCapture captured;
    const QDBusMessage reload = script.call(scriptingInterface, QStringLiteral("ReloadLogCommand"), {});
    ASSERT_EQ(reload.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(captured.contains(QStringLiteral("reloadLog")));
    // No contact has been entered and no log is open; the command is still expected to answer
    // normally instead of leaving the script waiting.
    const QDBusMessage logged = script.call(scriptingInterface, QStringLiteral("LogQSOCommand"), {});
    EXPECT_EQ(logged.type(), QDBusMessage::ReplyMessage);
}

TEST_F(ScriptingBusTest, RefusedParametersAnswerErrorSixWithTheCommandsText)
{
    registerBus();
    ScriptClient &script = openScript();

    // One row is one call with one parameter; the loop below decides by the error text which kind
    // of reply to expect.
    struct Case
    {
        const char *method;
        QVariant parameter;
        const char *error; // nullptr: no error
    };
    // The first row and the accepted one near the end differ only in a second space between
    // frequency and mode, and that space alone makes the number of parameters wrong. A bare number
    // is the wrong type, and month 13 makes the date invalid.
    const Case cases[] = {
        {"SetVFOandModeCommand", QStringLiteral("14.074  FT8"),
         "setVFOandModeCommand:parameter error - wrong number of parameters"},
        {"SetVFOandModeCommand", 14.074, "setVFOandModeCommand:parameter error - wrong type"},
        {"SetLogTimeOn", QStringLiteral("2024-13-01 00:00:00"), "setLogTimeOn:parameter error - invalid date"},
        {"SetSplitKhzCommand", QStringLiteral("5"), nullptr},
        {"processSpot", QStringLiteral("DX de K1ABC: 14025.0 W1AW CW 1200Z"), nullptr},
        {"SetVFOandModeCommand", QStringLiteral("14.074 FT8"), nullptr},
        // A target that is no file is refused at once, and the caller hears why.
        {"ExportADIFCommand", QStringLiteral("/dev/zero"), "exportADIFCommand:/dev/zero is not a regular file."},
    };
    for (const Case &c : cases) {
        // The commands take a D-Bus variant, so the value is wrapped; that is also what lets a
        // script pass a number where text is expected and get the command's own error for it.
        const QDBusMessage reply = script.call(scriptingInterface, QString::fromLatin1(c.method),
                                               {QVariant::fromValue(QDBusVariant(c.parameter))});
        if (c.error) {
            // An assertion, not an expectation: the error name and text checked next mean nothing
            // in a normal reply.
            ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.method;
            EXPECT_EQ(reply.errorName(), ScriptingBus::errorName);
            EXPECT_EQ(reply.errorMessage(), QString::fromUtf8(c.error));
        } else {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method << " " << reply.errorMessage().toStdString();
        }
    }
    // Kept out of the table because only the start of the message is compared here, while the
    // table compares whole texts.
    const QDBusMessage confirm = script.call(scriptingInterface, QStringLiteral("ConfirmADIFCommand"),
                                             {QVariant::fromValue(QDBusVariant(QStringLiteral("/dev/zero")))});
    ASSERT_EQ(confirm.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(confirm.errorName(), ScriptingBus::errorName);
    EXPECT_TRUE(confirm.errorMessage().startsWith(QStringLiteral("confirmADIFCommand:"))) << confirm.errorMessage().toStdString();
    EXPECT_EQ(app->radioInTransmit(), -1) << "no radio";
}

// The contacts are answered by the object's own properties interface, off the
// main thread: the same maps the delegate makes, for an empty log and for
// texts outside ASCII, in Get and GetAll, and a change to the log is seen by
// the next read; the other properties and Qt's errors stay as they were.
TEST_F(ScriptingBusTest, ContactsAreTheDelegatesFieldMapsAndFollowTheLog)
{
    registerBus();
    // The log is the program's own, so contacts added through the program and those read over the
    // bus come from the same store.
    QSODataSource &log = *app->qsoDataSource();
    log.openDBSync(TestEnvironment::makeTempDir(QStringLiteral("scripting_bus")) + QStringLiteral("/Scripting.sql"));
    // Opening leaves work on the main queue; after the drain the test can rely on the log being
    // open.
    DispatchQueue::main()->drain();
    ASSERT_TRUE(log.dataBaseOpen());
    ScriptClient &script = openScript();

    // Validity is checked before the list is unpacked, so an empty result means a log without
    // contacts and not a refused read.
    const QVariant empty = script.property("qso_array");
    ASSERT_TRUE(empty.isValid());
    EXPECT_TRUE(contactMaps(empty).isEmpty());

    ASSERT_TRUE(app->addRecord(scriptedContact(QStringLiteral("SP9XYZ"), QStringLiteral("Zbigniew Łęcki"), 0), false));
    ASSERT_TRUE(app->addRecord(scriptedContact(QStringLiteral("JA1ABC"), QStringLiteral("東京 太郎"), 600), false));
    DispatchQueue::main()->drain();
    const QList<QVariantMap> read = contactMaps(script.property("qso_array"));
    ASSERT_EQ(read.size(), 2);
    // What came over the bus is compared with the maps made inside the program, so a field lost or
    // changed in type on the way makes the test fail.
    EXPECT_EQ(read, app->qsoArrayFieldMaps());
    // The comparison above would hold if both sides spoiled a text in the same way, so one name is
    // also compared with its literal. The search does not depend on the order of the contacts.
    QStringList names;
    for (const QVariantMap &map : read)
        names.append(map.value(QStringLiteral("first_name")).toString());
    EXPECT_TRUE(names.contains(QStringLiteral("東京 太郎"))) << names.join(u',').toStdString();

    // GetAll has to agree with Get: the same contacts under the same key, next to the other
    // properties.
    const QDBusMessage all = script.call(propertiesInterface, QStringLiteral("GetAll"), {scriptingInterface});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    const QVariantMap values = qdbus_cast<QVariantMap>(all.arguments().first().value<QDBusArgument>());
    EXPECT_EQ(contactMaps(values.value(QStringLiteral("qso_array"))), read);
    EXPECT_EQ(values.value(QStringLiteral("version")).toString(), QStringLiteral(VELLUMAR_VERSION));
    // A property added to or taken from the scripting interface changes this number, and the test
    // has to follow.
    EXPECT_EQ(values.size(), 11);

    // Read again through the same connection and object: a copy of the contacts kept from the
    // earlier read would still show two.
    ASSERT_TRUE(app->addRecord(scriptedContact(QStringLiteral("OH2ÅÄÖ"), QStringLiteral("Åsa"), 1200), false));
    DispatchQueue::main()->drain();
    const QList<QVariantMap> changed = contactMaps(script.property("qso_array"));
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(changed, app->qsoArrayFieldMaps());

    struct Refused
    {
        const char *method;
        QVariantList arguments;
        QDBusError::ErrorType error;
        const char *message;
    };
    // The three refusals are an interface the object does not have, a property that any QObject
    // has but that is not offered to scripts, and an attempt to write the contacts. Names and
    // texts must be the ones Qt itself gives, since scripts may compare them.
    const Refused refused[] = {
        {"Get", {QStringLiteral("org.example.Other"), QStringLiteral("qso_array")}, QDBusError::UnknownInterface,
         "Interface org.example.Other was not found in object /Scripting"},
        {"Get", {scriptingInterface, QStringLiteral("objectName")}, QDBusError::UnknownProperty,
         "Property com.quenbrysoftware.Vellumar.Scripting.objectName was not found in object /Scripting"},
        {"Set", {scriptingInterface, QStringLiteral("qso_array"), QVariant::fromValue(QDBusVariant(1))},
         QDBusError::PropertyReadOnly, "Property com.quenbrysoftware.Vellumar.Scripting.qso_array is read-only"},
    };
    for (const Refused &r : refused) {
        const QDBusMessage reply = script.call(propertiesInterface, QString::fromLatin1(r.method), r.arguments);
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << r.message;
        EXPECT_EQ(reply.errorName(), QDBusError::errorString(r.error));
        EXPECT_EQ(reply.errorMessage(), QString::fromUtf8(r.message));
    }

    // Qt still describes the standard interface, once, and the property.
    const QDBusMessage introspected =
        script.call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"), {});
    const QString xml = introspected.arguments().value(0).toString();
    // The contacts are answered by a properties interface of the object's own, which must not make
    // the standard one appear a second time in the description.
    EXPECT_EQ(xml.count(QStringLiteral("<interface name=\"org.freedesktop.DBus.Properties\">")), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"qso_array\" type=\"aa{sv}\" access=\"read\"")));

    log.closeDB();
}

// Each command that fills the entry panel fills its field when a script
// calls it over the bus, and the logging offset reaches the station setting.
TEST_F(ScriptingBusTest, EntryPanelCommandsFillTheirFields)
{
    // The panel must exist before the commands are called, as the test reads the results straight
    // from its fields.
    ASSERT_TRUE(app->entryPanel() && app->entryPanel()->lookupController());
    LookupController &panel = *app->entryPanel()->lookupController();
    registerBus();
    ScriptClient &script = openScript();

    struct Case
    {
        const char *method;
        QString text;
        EntryField field;
        QString shown;
    };
    // The texts are expected back character for character. Values such as 004 and -05 would lose
    // their leading zero if a command turned them into numbers on the way, and the times keep
    // their seconds.
    const QList<Case> cases{
        {"SetRSTS", QStringLiteral("-05"), EntryField::rstsTextField, QStringLiteral("-05")},
        {"SetRSTR", QStringLiteral("-12"), EntryField::rstrTextField, QStringLiteral("-12")},
        {"SetRCVD", QStringLiteral("004"), EntryField::contestSrxStringTextField, QStringLiteral("004")},
        {"SetGRID", QStringLiteral("FN31pr"), EntryField::gridTextField, QStringLiteral("FN31pr")},
        {"SetNOTE", QStringLiteral("via script"), EntryField::notesTextField, QStringLiteral("via script")},
        {"SetPOWER", QStringLiteral("100"), EntryField::powTextField, QStringLiteral("100")},
        {"SetLogTimeOn", QStringLiteral("2024-05-03 10:00:00"), EntryField::utcTextField,
         QStringLiteral("2024-05-03 10:00:00")},
        {"SetLogTimeOff", QStringLiteral("2024-05-03 10:07:30"), EntryField::utcEndTextField,
         QStringLiteral("2024-05-03 10:07:30")},
    };
    for (const Case &c : cases) {
        // The assertions are the same for each row, so the trace names the command that failed.
        SCOPED_TRACE(c.method);
        const QDBusMessage reply =
            script.call(scriptingInterface, QString::fromLatin1(c.method), {QVariant::fromValue(QDBusVariant(c.text))});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(panel.text(c.field), c.shown);
    }
    // This command changes a setting and not a field: the text 0.0015 must arrive as the number
    // 0.0015.
    const QDBusMessage offset = script.call(scriptingInterface, QStringLiteral("SetVFOLoggingOffsetCommand"),
                                            {QVariant::fromValue(QDBusVariant(QStringLiteral("0.0015")))});
    ASSERT_EQ(offset.type(), QDBusMessage::ReplyMessage);
    EXPECT_DOUBLE_EQ(app->settings().station.vfoLoggingOffset.value(), 0.0015);
}

// A script's tab-separated line is logged: the contact is in the open log.
TEST_F(ScriptingBusTest, AScriptsLogLineEntersTheLog)
{
    registerBus();
    QSODataSource &log = *app->qsoDataSource();
    log.openDBSync(TestEnvironment::makeTempDir(QStringLiteral("scripting_line")) + QStringLiteral("/Line.sql"));
    DispatchQueue::main()->drain();
    ASSERT_TRUE(log.dataBaseOpen());
    ScriptClient &script = openScript();

    // The call in the third column, the start in the thirteenth.
    QStringList columns(36);
    // List positions count from zero, so the third column is index 2 and the thirteenth is index
    // 12; the other 34 stay empty.
    columns[2] = QStringLiteral("W1AW");
    columns[12] = QStringLiteral("20240305 0907");
    // Joining 36 columns gives 35 tabs, and the one added at the end makes 36, so the last column
    // is closed by a tab like the others.
    const QDBusMessage reply = script.call(scriptingInterface, QStringLiteral("LogString"),
                                           {QVariant::fromValue(QDBusVariant(columns.join(u'\t') + u'\t'))});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The reply does not promise that the contact is stored already. The loop runs queued
    // main-thread work and counts again until the one contact is there.
    ASSERT_TRUE(TestWait::until([&] {
        DispatchQueue::main()->drain();
        return log.getFullLogArrayPointer().size() == 1;
    }));
    const QSORecord logged = log.getFullLogArrayPointer().first();
    EXPECT_EQ(logged->call(), QStringLiteral("W1AW"));
    // The text 20240305 0907 is read as UTC: 5 March 2024, 09:07, whatever the time zone of the
    // machine.
    EXPECT_EQ(logged->qso_start(), QDateTime(QDate(2024, 3, 5), QTime(9, 7), QTimeZone::utc()));
    log.closeDB();
}

// spotrelay's line and spot signals and the processSpot command reach the
// cluster's spot intake; the lines' spots reach the store with their source.
TEST_F(ScriptingBusTest, OtherProgramsSpotsReachTheSpotIntake)
{
    app->controllers().spotStore = &store;
    registerBus();
    // The program has to listen before anything is sent: a D-Bus signal is not kept for a receiver
    // that subscribes later.
    app->integration().registerDistributedNotifications();
    app->controllers().cluster->startClusterController();
    LogCapture captured;

    const QString signal = QStringLiteral("--signal");
    // The shared start of both signal commands. No destination is given, so the signals are
    // broadcast, and the program gets them through its subscription.
    const QStringList emitSignal{QStringLiteral("emit"), QStringLiteral("--session"), QStringLiteral("--object-path"),
                           QStringLiteral("/com/quenbrysoftware")};
    // The signal's dictionary names its source, and that name, relay, must be the one stored with
    // the spot.
    ASSERT_TRUE(scriptingBusGdbus(emitSignal + QStringList{signal, QStringLiteral("com.quenbrysoftware.spotrelay_line"),
                                                     QStringLiteral("{'line': <'%1'>, 'source': <'relay'>}")
                                                         .arg(scriptingBusSpotLine(QStringLiteral("K1ABC")))}));
    // The same kind of line by method call. The call carries no source, so the program gives one
    // itself, and the store is expected to hold Script.
    ASSERT_TRUE(scriptingBusGdbus(
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QDBusConnection::sessionBus().baseService(), QStringLiteral("--object-path"), ScriptingBus::scriptingPath,
         QStringLiteral("--method"), scriptingInterface + QStringLiteral(".processSpot"),
         QStringLiteral("<'%1'>").arg(scriptingBusSpotLine(QStringLiteral("K1ABD")))}));
    ASSERT_TRUE(scriptingBusGdbus(emitSignal + QStringList{signal, QStringLiteral("com.quenbrysoftware.spotrelay_spot"),
                                                     QStringLiteral("{'combinedCallsign': <'K1ABE'>, 'megahertz': <14.062>, "
                                                                    "'source': <'POTA'>}")}));

    EXPECT_TRUE(TestWait::until([&] { return store.sourceOf(QStringLiteral("K1ABC")) == QLatin1String("relay"); }));
    EXPECT_TRUE(TestWait::until([&] { return store.sourceOf(QStringLiteral("K1ABD")) == QLatin1String("Script"); }));
    // Without the reference data this run loads no call is a valid entity's:
    // the dictionary is refused by the intake with its log line.
    EXPECT_TRUE(TestWait::until([&] {
        return !store.sourceOf(QStringLiteral("K1ABE")).isEmpty()
            || captured.contains(QStringLiteral("processExternalClusterSpot:invalid call sign:[K1ABE] source:[POTA]"));
    }));
    app->controllers().spotStore = nullptr;
}

} // namespace

// From the quit request on the log is about to close: a script's contact is
// refused with an error, never answered as if it had been logged.
TEST_F(ScriptingBusTest, ContactsSentDuringTheQuitAreRefusedWithAnError)
{
    registerBus();
    ScriptClient &script = openScript();
    // Set after the bus is registered, because the object still answers while the program quits,
    // and those answers are what is tested.
    app->setShuttingDown();

    // The record is written for the ADIF command; LogString gets the same text although it takes
    // tab-separated columns. The expected answer is the quitting error for both, not a complaint
    // about the form.
    const QString record = QStringLiteral("<call:4>W1AW <qso_date:8>20260302 <time_on:4>1200 <band:3>20M <mode:2>CW <eor>");
    for (const char *method : {"ImportADIFCommand", "LogString"}) {
        const QDBusMessage reply =
            script.call(scriptingInterface, QString::fromLatin1(method), {QVariant::fromValue(QDBusVariant(record))});
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method;
        EXPECT_EQ(reply.errorName(), ScriptingBus::errorName);
        EXPECT_EQ(reply.errorMessage(), QStringLiteral("%1:Vellumar is quitting, contact not logged").arg(QLatin1String(method)));
    }
}
