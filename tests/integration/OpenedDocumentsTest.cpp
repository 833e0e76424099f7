// Files opened with the program: ADIF offered for import, logs opened once
// readable and valid, anything else refused.

#include "integration/OpenedDocumentHost.h"
#include "integration/OpenedDocuments.h"
#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opens small temporary files through OpenedDocuments and checks the returned verdict together
// with the calls that reach the host. A log is handled within openFile, while an ADIF file is
// accepted at once and reaches the host later through the main dispatch queue. The valid flag
// decides the content check, since the files hold a single byte.
struct FakeDocumentHost : OpenedDocumentHost
{
    bool valid = true;
    QStringList calls;
    void importADIFFromFinder(const QString &path) override { calls.append(QStringLiteral("import:") + path); }
    bool validLogFile(const QString &) override { return valid; }
    void alertLogFileError(const QString &text) override { calls.append(QStringLiteral("alert:") + text); }
    bool logWindowDetached() const override { return false; }
    void setMainTab(int index) override { calls.append(QStringLiteral("tab:%1").arg(index)); }
    void openDB(const QString &path) override { calls.append(QStringLiteral("open:") + path); }
};

// The file is closed on return, but it lives only as long as the folder, because QTemporaryDir
// deletes its contents when destroyed.
QString makeFile(const QTemporaryDir &folder, const char *name)
{
    const QString path = folder.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
}

TEST(OpenedDocuments, TheExtensionDecides)
{
    QTemporaryDir folder;
    FakeDocumentHost host;
    OpenedDocuments documents(host);
    // Even without a delay the import goes through the queue, so openFile still returns before the
    // host hears of it.
    documents.setImportDelay(std::chrono::milliseconds(0));

    const QString log = makeFile(folder, "station.SQL");
    EXPECT_TRUE(documents.openFile(log));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("tab:0"), QStringLiteral("open:") + log}));

    host.calls.clear();
    EXPECT_FALSE(documents.openFile(makeFile(folder, "contacts.Adi"))) << "only adi, adif, ADI and ADIF";
    EXPECT_FALSE(documents.openFile(makeFile(folder, "notes.txt")));
    EXPECT_FALSE(documents.openFile(QString()));
    const QString adif = makeFile(folder, "wsjtx_log.adi");
    EXPECT_TRUE(documents.openFile(adif));
    EXPECT_TRUE(host.calls.isEmpty()) << "offered a moment later";
    // The poll drains the main queue itself, so the deferred import gets its turn.
    ASSERT_TRUE(TestWait::until([&] {
        DispatchQueue::main()->drain(std::chrono::milliseconds(10));
        return !host.calls.isEmpty();
    }));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("import:") + adif});
}

TEST(OpenedDocuments, AnUnreadableOrForeignLogIsRefusedWithAnAlert)
{
    QTemporaryDir folder;
    FakeDocumentHost host;
    OpenedDocuments documents(host);
    // The host would still call this log valid, so the alert comes from the readability check
    // alone.
    EXPECT_FALSE(documents.openFile(folder.filePath(QStringLiteral("missing.sql"))));
    host.valid = false;
    EXPECT_FALSE(documents.openFile(makeFile(folder, "foreign.sql")));
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("alert:Log file is not readable"),
                                       QStringLiteral("alert:Log file is not valid")}));
}

} // namespace
