#pragma once

// A started delegate with a log open in a scratch folder and the file panels
// answered by a script: the ground of the tests that drive the log's file
// commands through their menu items.

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "core/ModeAndBandTables.h"
#include "log/store/QSODataSource.h"
#include "log/store/QSOSchema.h"
#include "platform/DispatchQueue.h"
#include "tests/support/AppTestSupport.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// One ADIF record of an FT8 contact on 14.074 MHz on 2024-01-01.
inline QString adifRecordText(const QString &call, const QString &time, const QString &extra = QString())
{
    return QStringLiteral("<CALL:%1>%2<QSO_DATE:8>20240101<TIME_ON:6>%3<FREQ:6>14.074<MODE:3>FT8%4<EOR>\n")
        .arg(call.size())
        .arg(call, time, extra);
}

template <class ScriptedPanels>
struct LogCommandsFixture : ::testing::Test
{
    StandardErrorGuard keepStandardError;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<RecordingAlertPresenter> recorder;
    ScriptedPanels *panels = nullptr;
    QString folder;
    QString logFile;

    explicit LogCommandsFixture(QString folderName)
        : m_folderName(std::move(folderName))
    {
    }

    void SetUp() override
    {
        clearPreferenceStore();
        // Built by the start of the controllers, which these tests leave out.
        buildModeAndBandTables();
        controller = std::make_unique<AppController>();
        controller->setTerminateHandler([](int) {});
        controller->setMachineDiagnosticsEnabled(false);
        ASSERT_TRUE(controller->start());
        recorder = std::make_unique<RecordingAlertPresenter>(0);
        folder = TestEnvironment::makeTempDir(m_folderName);
        auto scripted = std::make_unique<ScriptedPanels>();
        panels = scripted.get();
        controller->logCommands()->setAdifPanels(std::move(scripted));
        logFile = folder + QStringLiteral("/Station.sql");
        log().openDBSync(logFile);
        ASSERT_TRUE(log().dataBaseOpen());
    }

    void TearDown() override
    {
        drain();
        recorder.reset();
        controller.reset();
        clearPreferenceStore();
    }

    QSODataSource &log() const { return *controller->qsoDataSource(); }

    // Lets the file jobs and what they hand to the main queue run out.
    void drain()
    {
        for (int round = 0; round < 3; ++round) {
            log().queues().import->drain();
            log().queues().exportLog->drain();
            log().queues().confirm->drain();
            log().queues().index->drain();
            DispatchQueue::main()->drain();
        }
    }

    QString writeText(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    QString writeText(const QString &name, const QString &text) const { return writeText(name, text.toUtf8()); }
    QString writeText(const QString &name, const char *text) const { return writeText(name, QByteArray(text)); }

    // The log file read by the sqlite3 program; %1 in the statement is the
    // contacts table.
    QString query(const QString &sql) const
    {
        return SqliteCli::run(logFile, sql.arg(QSOSchema::currentTableName()));
    }

private:
    QString m_folderName;
};
