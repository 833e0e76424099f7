#pragma once

#include "log/store/QSODataSource.h"
#include "log/store/QSODatabase.h"
#include "platform/DispatchQueue.h"
#include "tests/log/store/FakeLogStoreHost.h"
#include "tests/log/store/SqliteCli.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

// A log controller on a fresh log file with a fake application around it.
class QSODataSourceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempDir(QStringLiteral("datasource"));
        logPath = folder + QStringLiteral("/Vellumar.sql");
        host.setNotePath(folder + QStringLiteral("/notes"));
        database = std::make_shared<QSODatabase>(&host);
        ASSERT_TRUE(database->open(logPath));
        ASSERT_EQ(database->readVersion(), 0);
        ASSERT_TRUE(database->createLogTable());
        source = std::make_unique<QSODataSource>(&host);
        source->setMainDatabase(database, logPath);
        source->setDataBaseOpen(true);
    }
    void TearDown() override
    {
        drainAll();
        source.reset();
        database.reset();
    }

    // Index jobs queue main-queue jobs and the other way round.
    void drainAll()
    {
        for (int round = 0; round < 3; ++round) {
            if (source)
                source->queues().index->drain();
            DispatchQueue::main()->drain();
        }
    }

    static QSORecord contact(const QString &call, const QDateTime &start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC))
    {
        QSOObject qso;
        qso.setCall(call);
        qso.setQso_start(start);
        qso.setQso_done(start.addSecs(60));
        return makeQSORecord(std::move(qso));
    }

    QString cli(const QString &sql) const { return SqliteCli::run(logPath, sql).trimmed(); }

    QString folder;
    QString logPath;
    FakeLogStoreHost host;
    std::shared_ptr<QSODatabase> database;
    std::unique_ptr<QSODataSource> source;
};
