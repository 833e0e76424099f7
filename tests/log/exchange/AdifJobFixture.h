/*
 * Runs the ADIF import, export and confirmation jobs against a fresh log and records what they ask
 * of the program around them. The jobs work on queues, so a test starts one, calls drainJobs() and
 * then looks at the host's counters and lists, the captured alerts, or the log file through the
 * sqlite3 program. Cancelling is scripted before a job starts and answered on the job's thread,
 * which is why that state sits behind a mutex. The jobs are built on the base fixture's source, so
 * they are created after it and destroyed before it.
 */
#pragma once

#include "core/ModeAndBandTables.h"
#include "core/UserAlert.h"
#include "log/exchange/AdifConfirmation.h"
#include "log/exchange/AdifExport.h"
#include "log/exchange/AdifImport.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/AdifSettings.h"
#include "log/store/QSOSchema.h"
#include "tests/log/exchange/FakeAdifHost.h"
#include "tests/log/store/QSODataSourceFixture.h"
#include "tests/log/store/SqliteCli.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <mutex>
#include <utility>

// The log window and the application as the ADIF jobs see them: Escape
// pressed at a chosen check, the table's shown and selected records, and a
// record of what the jobs asked for.
class FakeAdifJobHost : public AdifJobHost
{
public:
    // Takes a reference to the caller's pointer, not a copy of its value. The host can therefore
    // be built while the pointer is still null and sees the source as soon as SetUp() assigns it.
    explicit FakeAdifJobHost(QSODataSource *&source)
        : m_source(source)
    {
    }

    // Escape is pressed at the check of this number (from 0); -1: never.
    void pressEscapeAtCheck(int check)
    {
        // Restarting the count makes the number relative to this call: with 2, checks 0 and 1 pass
        // and the third one cancels.
        std::lock_guard lock(m_mutex);
        m_escapeAt = check;
        m_checks = 0;
    }
    // Escape pressed before the next job starts, as closing a menu does.
    void pressEscapeBeforeTheJob()
    {
        std::lock_guard lock(m_mutex);
        m_earlierPress = true;
    }
    // Called at every check, on the job's thread.
    std::function<void()> onCheck;

    bool checkForCancelAlert(const QString &message) override
    {
        // Runs before the lock is taken, so the callback may itself call pressEscapeAtCheck(); the
        // mutex is not recursive and would block otherwise.
        if (onCheck)
            onCheck();
        std::lock_guard lock(m_mutex);
        // An earlier press is used up by the exchange and ends the test there, so that check is
        // not counted. The count moves past the chosen number once it is hit, which makes one
        // press cancel one check.
        if (std::exchange(m_earlierPress, false) || (m_escapeAt >= 0 && m_checks++ == m_escapeAt)) {
            cancelMessages.append(message);
            return true;
        }
        return false;
    }
    void forgetEarlierEscape() override
    {
        std::lock_guard lock(m_mutex);
        m_earlierPress = false;
    }
    QString adifConfirmationsPath() const override { return confirmationsPath; }
    void beep() override { ++beeps; }
    void playDingSound() override { ++dings; }
    void cancelAnySearch() override { ++searchesCancelled; }
    // Follows the pointer at each call, so it must not be reached before SetUp() has assigned the
    // source.
    QSOList shownQSOs() const override { return m_source->getQualifiedLogArrayPointer(); }
    QSOList selectedQSOs() const override { return selected; }
    void selectQSOsInTable(const QSOList &qsos, bool extend) override
    {
        if (!extend)
            selected.clear();
        selected += qsos;
    }
    void deselectAllQSOs() override { selected.clear(); }
    void openFileWithViewer(const QString &path) override { openedFiles.append(path); }

    QString confirmationsPath;
    QStringList cancelMessages;
    QSOList selected;
    QStringList openedFiles;
    int beeps = 0;
    int dings = 0;
    int searchesCancelled = 0;

private:
    QSODataSource *&m_source;
    // Guards the three values below, which the test sets and a job's thread reads. The counters
    // and lists above are read by tests without it, so drain the jobs first.
    std::mutex m_mutex;
    int m_escapeAt = -1;
    int m_checks = 0;
    bool m_earlierPress = false;
};

// A log controller on a fresh log file with the three ADIF jobs on it.
class AdifJobFixture : public QSODataSourceFixture
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        QSODataSourceFixture::SetUp();
        // Assigned before the jobs are built, so the host they are given already leads to a
        // source.
        sourcePointer = source.get();
        jobHost.confirmationsPath = folder + QStringLiteral("/adif_confirmations");
        // The presenter captures this fixture, so TearDown() has to remove it again. With
        // alertAnswer set, the alert is dismissed with that answer inside the presenting call;
        // without it, the alert is recorded and left open.
        UserAlertPresenter::setPresenter([this](const UserAlert &alert) {
            alerts.append(alert);
            if (alertAnswer && alert.onDismiss)
                alert.onDismiss(*alertAnswer);
        });
        adifImport = std::make_unique<AdifImport>(*source, adifHost, jobHost, adifSettings);
        adifExport = std::make_unique<AdifExport>(*source, adifHost, jobHost, adifSettings);
        confirmation = std::make_unique<AdifConfirmation>(*source, adifHost, jobHost);
    }

    void TearDown() override
    {
        // Waiting comes first so that queued work ends while the jobs still exist; the jobs then
        // go before the source they were built on.
        drainJobs();
        adifImport.reset();
        adifExport.reset();
        confirmation.reset();
        UserAlertPresenter::setPresenter({});
        QSODataSourceFixture::TearDown();
    }

    void drainJobs()
    {
        // Work on one queue may hand a follow-up to a queue already drained in this round, so a
        // single pass could return too early. Three rounds give such follow-ups a further chance.
        for (int round = 0; round < 3; ++round) {
            source->queues().import->drain(TestWait::limit);
            source->queues().exportLog->drain(TestWait::limit);
            source->queues().confirm->drain(TestWait::limit);
            drainAll();
        }
    }

    // One ADIF record; start "yyyyMMdd HHmmss" UTC.
    static QString record(const QString &call, const QString &start, const QString &megahertz,
                          const QString &mode = QStringLiteral("FT8"), const QString &extra = QString())
    {
        // An empty value gives no field at all rather than one of length 0. The length equals the
        // UTF-8 byte count for ASCII values. The value goes in with the last arg(), so a percent
        // sign in it is not taken for a placeholder.
        const auto field = [](const QString &tag, const QString &value) {
            return value.isEmpty() ? QString() : QStringLiteral("<%1:%2>%3").arg(tag).arg(value.size()).arg(value);
        };
        // For "20240105 120000", left(8) is the date and mid(9) skips the blank and gives 120000.
        // The extra text goes in unchanged, so it must already be complete fields.
        return field(QStringLiteral("CALL"), call) + field(QStringLiteral("QSO_DATE"), start.left(8))
               + field(QStringLiteral("TIME_ON"), start.mid(9)) + field(QStringLiteral("FREQ"), megahertz)
               + field(QStringLiteral("MODE"), mode) + extra + QStringLiteral("<EOR>\n");
    }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // The file is flushed and closed as it leaves scope, so the caller gets the path of a
        // finished file.
        return path;
    }

    QString writeAdif(const QString &name, const QStringList &records, const QString &header = QString()) const
    {
        return writeFile(name, (header + records.join(QString())).toUtf8());
    }

    // The log as the sqlite3 program reads it.
    QString sql(const QString &query) const { return SqliteCli::run(logPath, query); }
    QString table() const { return QSOSchema::currentTableName(); }
    // Text that is no number converts to 0, so a query that printed none looks like an empty
    // table.
    int rowsInFile() const { return sql(QStringLiteral("SELECT count(*) FROM %1;").arg(table())).toInt(); }

    QStringList alertTexts() const
    {
        QStringList texts;
        for (const UserAlert &alert : alerts)
            texts.append(alert.message + QStringLiteral(" | ") + alert.informativeText);
        return texts;
    }

    // Imports through the import command's completion and waits for its end.
    void importFile(const QString &path, bool rejectDupes, bool withAddress = false)
    {
        AdifImport::Options options;
        options.rejectDupes = rejectDupes;
        options.withAddress = withAddress;
        adifImport->importAdifFile(path, options);
        drainJobs();
    }

    FakeAdifHost adifHost;
    AdifSettings adifSettings;
    QSODataSource *sourcePointer = nullptr;
    // Binds to the member above, which is still null at this point; only the reference is needed
    // here.
    FakeAdifJobHost jobHost{sourcePointer};
    QList<UserAlert> alerts;
    std::optional<int> alertAnswer;
    std::unique_ptr<AdifImport> adifImport;
    std::unique_ptr<AdifExport> adifExport;
    std::unique_ptr<AdifConfirmation> confirmation;
};
