// What is logged is what happened: through the whole program, from the entry
// panel (typed, pasted, a spot, a command, the radio) to the row in the log
// file, the stored band holds the stored frequency, the stored mode is the
// one the panel showed, and no contact stores a grid square nobody sent.

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/ScriptingBus.h"
#include "core/BandPlanLookup.h"
#include "core/ModeAndBandTables.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOSchema.h"
#include "platform/DispatchQueue.h"
#include "records/DXSpotObject.h"
#include "reference/QBDXCCController.h"
#include "rig/core/MyRadioController.h"
#include "rig/core/RigSettingsPanel.h"
#include "rig/core/RigWindow.h"
#include "tests/rig/hamlib/RigctldTestPeers.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDBusVariant>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

struct StoredRow
{
    QString call, band, mode, grid;
    double megahertz = 0.0;
};

// The rows of the log file, read by SQLite on a connection of its own.
QList<StoredRow> storedRows(const QString &path)
{
    QList<StoredRow> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    const QByteArray sql = QStringLiteral("SELECT call, band_rx, mode, grid, rx_frequency FROM %1 ORDER BY rowid")
                               .arg(QSOSchema::tableNameForVersion(QSOSchema::currentVersion))
                               .toUtf8();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        const auto text = [&statement](int column) {
            const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            return value ? QString::fromUtf8(value) : QString();
        };
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.append({text(0), text(1), text(2), text(3), sqlite3_column_double(statement, 4)});
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

QString bandOf(double megahertz)
{
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return plan ? plan->frequencyToBand(megahertz) : QString();
}

// The program started as at launch, reference data loaded, on a log of the
// test's own.
struct AppLoggedFrequency : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> app;
    QStringList openedLogs;
    QString logPath;

    void SetUp() override
    {
        clearPreferenceStore();
        buildModeAndBandTables();
        app = std::make_unique<AppController>();
        // The start opens the remembered log; the test's own replaces it
        // once that open has ended.
        QObject::connect(app->qsoDataSource(), &QSODataSource::opened, [this](const QString &path) {
            openedLogs.append(path);
        });
        QObject::connect(app->qsoDataSource(), &QSODataSource::failed, [this](const QString &path, const QString &) {
            openedLogs.append(path);
        });
        app->setTerminateHandler([](int) {});
        app->setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(app->start());
        app->startControllers();
        ASSERT_TRUE(TestWait::until([&] {
            QBDXCCController *dxcc = app->dxccController();
            return dxcc && dxcc->getDXCCFromCombinedCall(QStringLiteral("W1AW")) != nullptr;
        }));
        ASSERT_EQ(bandOf(14.074), QStringLiteral("20M")) << "the shipped band plan is in place";
        ASSERT_TRUE(TestWait::until([&] { return !openedLogs.isEmpty(); }));
        DispatchQueue::main()->drain();
        logPath = TestEnvironment::makeTempDir(QStringLiteral("logged-frequency")) + QStringLiteral("/Vellumar.sql");
        app->qsoDataSource()->openDBSync(logPath);
        ASSERT_TRUE(TestWait::until([&] {
            DispatchQueue::main()->drain();
            return app->qsoDataSource()->dataBaseOpen() && openedLogs.last() == logPath;
        })) << openedLogs.join(u',').toStdString();
    }

    void TearDown() override
    {
        DispatchQueue::main()->drain();
        app.reset();
        clearPreferenceStore();
    }

    LookupController &panel() const { return *app->entryPanel()->lookupController(); }
    QLineEdit *field(EntryField which) const { return app->entryPanel()->view()->lineEdit(which); }

    // As the operator types into a field and leaves it with Tab.
    void type(EntryField which, const QString &text) const
    {
        QLineEdit *edit = field(which);
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->editingFinished();
    }

    // The typed call's lookup has shown the station.
    void showLookedUp() const
    {
        ASSERT_TRUE(TestWait::until([&] { return !panel().text(EntryField::dxccTextField).isEmpty(); }));
        DispatchQueue::main()->drain();
    }

    // As the operator pastes into an emptied field.
    void paste(EntryField which, const QString &text) const
    {
        QLineEdit *edit = field(which);
        QGuiApplication::clipboard()->setText(text);
        edit->clear();
        edit->paste();
        emit edit->editingFinished();
    }

    // A spot picked in the spot table or on the band map: both ask the
    // program for the spot's lookup and for the tune.
    void pickSpot(const QString &call, double megahertz) const
    {
        auto spot = std::make_shared<DXSpotObject>();
        spot->loadSpotWithCall(call);
        spot->origin = DXSpotObject::OriginTelnet;
        spot->megahertz = megahertz;
        spot->band = bandOf(megahertz);
        app->requestLookup(spot, false, false);
        app->queueTuneWithSpot(spot);
    }

    // Logs what the panel shows; the mode shown, and the row once stored.
    std::optional<StoredRow> logAndRead(QString *modeShown = nullptr) const
    {
        const qsizetype before = storedRows(logPath).size();
        if (modeShown)
            *modeShown = panel().text(EntryField::modeTextField);
        int finished = 0;
        bool written = false;
        const QMetaObject::Connection watch = QObject::connect(
            &panel(), &LookupController::logItFinished, [&](bool ok, const QSORecord &) { ++finished, written = ok; });
        LogCapture log;
        panel().logIt(QStringLiteral("Log"));
        const bool stored = TestWait::until([&] { return storedRows(logPath).size() > before; });
        QObject::disconnect(watch);
        if (!stored) {
            ADD_FAILURE() << "not stored: finished " << finished << " written " << written << " call ["
                          << panel().text(EntryField::callSignTextField).toStdString() << "] open "
                          << app->qsoDataSource()->dataBaseOpen() << " rows " << storedRows(logPath).size() << "\n"
                          << log.lines().filter(QStringLiteral("log")).join(u'\n').toStdString();
            return std::nullopt;
        }
        DispatchQueue::main()->drain();
        return storedRows(logPath).last();
    }
};

// Each way a frequency reaches the panel: the stored row's band holds its
// frequency and its mode is the one the panel showed.
TEST_F(AppLoggedFrequency, EachWayAFrequencyArrivesIsStoredWithItsBandAndTheModeShown)
{
    ScriptingBus bus(*app);
    const struct
    {
        const char *how;
        QString call;
        std::function<void()> arrive;
        double megahertz;
    } cases[] = {
        {"typed, then typed again", QStringLiteral("DL1ABC"),
         [&] {
             type(EntryField::megahertzTextField, QStringLiteral("14.074"));
             type(EntryField::modeTextField, QStringLiteral("RTTY"));
             panel().setText(EntryField::bandTextField, QStringLiteral("20M")); // as a lookup leaves it
             type(EntryField::megahertzTextField, QStringLiteral("7.025"));
         },
         7.025},
        {"pasted in the form the field shows", QStringLiteral("G4ABC"),
         [&] {
             type(EntryField::modeTextField, QStringLiteral("FT8"));
             paste(EntryField::megahertzTextField, QStringLiteral("21.074.00"));
         },
         21.074},
        {"spot double-click", QStringLiteral("JA1ABC"), [&] { pickSpot(QStringLiteral("JA1ABC"), 14.025); }, 14.025},
        {"band-map click after a CW contact", QStringLiteral("VK2ABC"),
         [&] {
             type(EntryField::modeTextField, QStringLiteral("CW"));
             pickSpot(QStringLiteral("VK2ABC"), 14.250);
         },
         14.250},
        {"D-Bus SetLogFrequency", QStringLiteral("PY1ABC"),
         [&] {
             bus.SetLogMode(QDBusVariant(QStringLiteral("FT8")));
             bus.SetLogFrequency(QDBusVariant(QStringLiteral("3.573")));
         },
         3.573},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        panel().clearLogFields();
        type(EntryField::callSignTextField, c.call);
        // The typed call's lookup has shown the station before the frequency comes.
        ASSERT_TRUE(TestWait::until([&] { return !panel().text(EntryField::dxccTextField).isEmpty(); }));
        DispatchQueue::main()->drain();
        c.arrive();
        ASSERT_TRUE(TestWait::until([&] {
            return LookupController::megahertzOf(panel().text(EntryField::megahertzTextField)) == c.megahertz
                   && panel().text(EntryField::callSignTextField) == c.call;
        })) << panel().text(EntryField::megahertzTextField).toStdString();
        DispatchQueue::main()->drain();
        QString modeShown;
        const std::optional<StoredRow> row = logAndRead(&modeShown);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->call, c.call);
        EXPECT_NEAR(row->megahertz, c.megahertz, 1e-9);
        EXPECT_FALSE(row->band.isEmpty());
        EXPECT_EQ(row->band, bandOf(row->megahertz));
        EXPECT_EQ(row->mode, modeShown);
        EXPECT_FALSE(modeShown.isEmpty());
    }
    // The band-map click's mode is the spot's, not the CW left in the panel.
    EXPECT_NE(storedRows(logPath).value(3).mode, QStringLiteral("CW"));

    // A frequency outside every band is refused and stores nothing.
    panel().clearLogFields();
    RecordingAlertPresenter alerts;
    type(EntryField::callSignTextField, QStringLiteral("K1ABC"));
    ASSERT_TRUE(TestWait::until([&] { return !panel().text(EntryField::dxccTextField).isEmpty(); }));
    DispatchQueue::main()->drain();
    type(EntryField::megahertzTextField, QStringLiteral("15.5"));
    panel().logAndClear();
    ASSERT_TRUE(TestWait::until([&] { return !alerts.alerts().isEmpty(); }));
    EXPECT_EQ(alerts.alerts().first().message, QStringLiteral("Error: Invalid Frequency"));
    EXPECT_EQ(panel().text(EntryField::callSignTextField), QStringLiteral("K1ABC"));
    EXPECT_EQ(panel().text(EntryField::megahertzTextField), QStringLiteral("15.5"));
    app->qsoDataSource()->queues().index->drain();
    EXPECT_EQ(storedRows(logPath).size(), 5);
}

// Twenty contacts to twenty entities without a callbook or WSJT-X: the panel
// may show an entity's centre as a guess, but no row stores a grid square.
TEST_F(AppLoggedFrequency, NoGridIsStoredThatNobodySent)
{
    const QStringList calls = {"XE1AB", "DL1ABC", "G4ABC",  "F5ABC", "JA1ABC", "VK2ABC", "ZL1ABC",
                               "PY1ABC", "LU1ABC", "ZS1ABC", "UA3ABC", "EA1ABC", "I1ABC",  "SM5ABC",
                               "OH2ABC", "VE3ABC", "K1ABC",  "HA5ABC", "SP9ABC", "OK1ABC"};
    type(EntryField::megahertzTextField, QStringLiteral("14.025"));
    int guessesShown = 0;
    for (const QString &call : calls) {
        SCOPED_TRACE(call.toStdString());
        panel().clearLogFields();
        type(EntryField::callSignTextField, call);
        ASSERT_TRUE(TestWait::until([&] { return !panel().text(EntryField::dxccTextField).isEmpty(); }));
        DispatchQueue::main()->drain();
        if (!panel().guessedGrid().isEmpty() && panel().text(EntryField::gridTextField) == panel().guessedGrid())
            ++guessesShown;
        ASSERT_TRUE(logAndRead());
    }
    EXPECT_GT(guessesShown, 0) << "the panel showed entity centres as guesses";
    const QList<StoredRow> rows = storedRows(logPath);
    ASSERT_EQ(rows.size(), calls.size());
    for (const StoredRow &row : rows)
        EXPECT_TRUE(row.grid.isEmpty()) << row.call.toStdString() << " " << row.grid.toStdString();
}

// With rigctld's dummy radio: a rig report is logged as reported; a frequency
// typed into the panel is logged as typed; SetLogFrequency tunes the radio.
TEST_F(AppLoggedFrequency, WithRigctldTheRowHoldsTheReportedThenTheTypedFrequency)
{
    if (!RealRigctld::installed())
        GTEST_SKIP() << "rigctld (libhamlib-utils) is not installed";
    RealRigctld daemon;
    ASSERT_TRUE(daemon.isReady());
    auto *rig = dynamic_cast<MyRadioController *>(app->controllers().rig);
    ASSERT_NE(rig, nullptr);
    rig->selectRadioDriver(QStringLiteral("Hamlib NET rigctl"));
    RigSettingsPanel *settings = rig->window()->settingsPanel();
    settings->radioPortTypePopUp()->setCurrentIndex(RigPreferences::Rigctld);
    settings->setTcpAddressText(QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
    settings->rigControlCheckBox()->click();

    // The rig report: the dummy radio starts on 145 MHz.
    ASSERT_TRUE(TestWait::until([&] {
        return LookupController::megahertzOf(panel().text(EntryField::megahertzTextField)) == 145.0;
    }));
    EXPECT_EQ(panel().text(EntryField::bandTextField), QStringLiteral("2M"));
    type(EntryField::callSignTextField, QStringLiteral("DL1ABC"));
    showLookedUp();
    std::optional<StoredRow> row = logAndRead();
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->megahertz, 145.0, 1e-9);
    EXPECT_EQ(row->band, QStringLiteral("2M"));

    // Typed in the panel: what the field shows is what is stored.
    panel().clearLogFields();
    type(EntryField::callSignTextField, QStringLiteral("G4ABC"));
    showLookedUp();
    type(EntryField::megahertzTextField, QStringLiteral("7.025"));
    EXPECT_EQ(panel().text(EntryField::bandTextField), QStringLiteral("40M"));
    row = logAndRead();
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->megahertz, 7.025, 1e-9);
    EXPECT_EQ(row->band, QStringLiteral("40M"));

    // The command tunes the radio; its report is what is stored.
    ScriptingBus bus(*app);
    bus.SetLogFrequency(QDBusVariant(QStringLiteral("14.074")));
    ASSERT_TRUE(TestWait::until([&] {
        return LookupController::megahertzOf(panel().text(EntryField::megahertzTextField)) == 14.074;
    }));
    panel().clearLogFields();
    type(EntryField::callSignTextField, QStringLiteral("JA1ABC"));
    showLookedUp();
    row = logAndRead();
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->megahertz, 14.074, 1e-9);
    EXPECT_EQ(row->band, QStringLiteral("20M"));
    rig->shutDown();
    rig->queues().openCloseRadio->drain();
}

} // namespace
