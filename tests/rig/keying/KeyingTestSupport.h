/*
 * Gives the keying tests a contact with fixed macro values and a rig controller with its keyer
 * window, both working on temporary folders. A test constructs the fixture, may write macro files
 * or change the fields, and then calls make(), which builds the rig controller first because the
 * keyer window is constructed on it. The folder and beep callbacks capture the fixture's this
 * pointer, so the fixture must outlive both controllers and must not be moved while they exist.
 */
#pragma once

#include "rig/core/MyRadioController.h"
#include "rig/keying/KeyerWindowController.h"
#include "rig/keying/MacroFieldProvider.h"
#include "tests/rig/core/RigTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <memory>

// A contact being logged by W1AW: every token has a value of its own.
struct FixedMacroFields : MacroFieldProvider
{
    // Empty until a test sets it, and with it empty the expander leaves @CONTEST standing in the
    // text.
    QString contest;
    // Contains both a 0 and a 9, so cut numbers show: 109 is sent as 1TN.
    QString serial = QStringLiteral("109");
    QString stationCallSign() const override { return QStringLiteral("W1AW"); }
    QString stationGridSquare() const override { return QStringLiteral("FN31"); }
    QString stationName() const override { return QStringLiteral("Hiram"); }
    QString stationCity() const override { return QStringLiteral("Newington"); }
    QString qsoCall() const override { return QStringLiteral("DL1ABC"); }
    QString sentReport() const override { return QStringLiteral("599"); }
    QString receivedReport() const override { return QStringLiteral("579"); }
    QString power() const override { return QStringLiteral("100"); }
    QString sentSerialNumber() const override { return serial; }
    QString sentExchange() const override { return QStringLiteral("CT"); }
    QString firstName() const override { return QStringLiteral("Udo"); }
    QString band() const override { return QStringLiteral("20m"); }
    QString megahertz() const override { return QStringLiteral("14.025"); }
    QString mode() const override { return QStringLiteral("CW"); }
    QString selectedContest() const override { return contest; }
    QString utcTime() const override { return QStringLiteral("12:34:56"); }
    QString utcHoursMinutes() const override { return QStringLiteral("1234"); }
};

// A rig controller with its keyer window on temporary folders: the log,
// data and shipped folders each may hold a macro file.
struct KeyerFixture
{
    // Members are initialised in declaration order, so root has to stay above the three paths
    // built from it.
    QString root = TestEnvironment::makeTempDir(QStringLiteral("keying"));
    QString logDir = root + QStringLiteral("/log");
    QString dataDir = root + QStringLiteral("/data");
    QString shippedDir = root + QStringLiteral("/shipped");
    RecordingRigServices services;
    FixedMacroFields fields;
    // Both controllers' beep callbacks add to this one counter, so it gives the total and not
    // which of them beeped.
    std::atomic<int> beeps{0};
    std::unique_ptr<MyRadioController> rig;
    std::unique_ptr<KeyerWindowController> keyer;

    KeyerFixture()
    {
        clearPreferences();
        for (const QString &dir : {logDir, dataDir, shippedDir})
            QDir().mkpath(dir);
    }
    ~KeyerFixture()
    {
        // The keyer was built on *rig and therefore has to go first.
        keyer.reset();
        rig.reset();
    }

    // Opening with WriteOnly truncates, so a second call for the same folder replaces the file.
    // The folder must exist already, and the data is flushed when file goes out of scope.
    void writeMacros(const QString &dir, const QByteArray &bytes)
    {
        QFile file(dir + QStringLiteral("/cwmacros.dat"));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // Call it once per fixture, since a second call would replace *rig while the earlier keyer
    // still refers to it.
    void make()
    {
        MyRadioController::Services rigServices;
        rigServices.rig = &services;
        rigServices.dataPath = [this] { return dataDir; };
        rigServices.logPath = [this] { return logDir; };
        // Points at the source tree and not at shippedDir, so a macro file written to shippedDir
        // is offered through the keyer's shippedFolder only.
        rigServices.shippedDataFolder = TestEnvironment::sourceDir() + QStringLiteral("/data_files");
        rigServices.devRoot = root + QStringLiteral("/dev");
        rigServices.radioSetsPath = root + QStringLiteral("/sets.plist");
        rigServices.beep = [this] { ++beeps; };
        rig = std::make_unique<MyRadioController>(std::move(rigServices));
        KeyerWindowController::Services keying;
        keying.logFolder = [this] { return logDir; };
        keying.dataFolder = [this] { return dataDir; };
        keying.shippedFolder = [this] { return shippedDir; };
        keying.beep = [this] { ++beeps; };
        keyer = std::make_unique<KeyerWindowController>(*rig, fields, std::move(keying));
    }
};
