#include "core/CacheFolderIndex.h"

#include "core/CacheFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A cache folder, written to as if from outside the program, and an index over it
// whose time only moves when told.
struct IndexedFolder
{
    QTemporaryDir root;
    QString folder = root.path() + QStringLiteral("/Cached QRZ XML/");
    qint64 steadyMSecs = 1000;
    CacheFolderIndex index{[this] { return steadyMSecs; }};

    IndexedFolder() { QDir().mkpath(folder); }

    QString path(const char *call) const { return folder + QString::fromLatin1(call) + QStringLiteral(".xml"); }
    void put(const char *call, const QByteArray &body, double ageDays) const
    {
        QFile file(path(call));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.flush();
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(qint64(-ageDays * 86400.0)),
                         QFileDevice::FileModificationTime);
    }
    // What a reader decides with the index in front of the file check.
    bool missingOrOld(const char *call, double days) { return !index.mayHold(path(call)) || CacheFiles::cacheFileMissingOrOld(path(call), days); }
    void pastRecheck() { steadyMSecs += CacheFolderIndex::recheckMSecs; }
};

TEST(CacheFolderIndex, AnswersAsTheFileCheckDoes)
{
    IndexedFolder f;
    f.put("FRESH", "<station/>", 1.0);
    f.put("OLD", "<station/>", 90.0);
    f.put("EMPTY", QByteArray(), 1.0);
    QDir().mkpath(f.path("AFOLDER"));
    for (const char *call : {"FRESH", "OLD", "EMPTY", "MISSING", "AFOLDER"}) {
        for (double days : {60.0, 0.5}) {
            SCOPED_TRACE(call);
            EXPECT_EQ(f.missingOrOld(call, days), CacheFiles::cacheFileMissingOrOld(f.path(call), days)) << days;
        }
    }
    EXPECT_FALSE(f.missingOrOld("FRESH", 60.0));
    EXPECT_FALSE(f.index.mayHold(f.path("MISSING")));
    EXPECT_FALSE(f.index.mayHold(QString()));
    EXPECT_FALSE(f.index.mayHold(f.folder));
}

TEST(CacheFolderIndex, AFileThatWentOrAgedIsNotTakenFromTheIndex)
{
    IndexedFolder f;
    f.put("GONE", "<station/>", 1.0);
    f.put("AGED", "<station/>", 1.0);
    ASSERT_FALSE(f.missingOrOld("GONE", 60.0));
    ASSERT_FALSE(f.missingOrOld("AGED", 60.0));
    // Before the index looks at the folder again.
    ASSERT_TRUE(QFile::remove(f.path("GONE")));
    f.put("AGED", "<station/>", 61.0);
    EXPECT_TRUE(f.missingOrOld("GONE", 60.0));
    EXPECT_TRUE(f.missingOrOld("AGED", 60.0));
    f.pastRecheck();
    EXPECT_FALSE(f.index.mayHold(f.path("GONE")));
}

TEST(CacheFolderIndex, AReplyThisProgramWritesIsFoundAtOnce)
{
    IndexedFolder f;
    ASSERT_TRUE(f.missingOrOld("K1ABC", 60.0));
    f.put("K1ABC", "<station/>", 1.0);
    f.index.noteWritten(f.path("K1ABC"));
    EXPECT_FALSE(f.missingOrOld("K1ABC", 60.0));
}

TEST(CacheFolderIndex, WhatArrivesFromOutsideIsSeenAtTheNextLook)
{
    IndexedFolder f;
    const QString later = f.root.path() + QStringLiteral("/Cached HamQTH XML/");
    const QString laterPath = later + QStringLiteral("DL1XYZ.xml");
    ASSERT_FALSE(f.index.mayHold(laterPath)); // no such folder yet
    ASSERT_TRUE(f.missingOrOld("K1ABC", 60.0));
    f.put("K1ABC", "<station/>", 1.0);
    QDir().mkpath(later);
    QFile file(laterPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<station/>");
    file.close();

    f.pastRecheck();
    EXPECT_FALSE(f.missingOrOld("K1ABC", 60.0));
    EXPECT_TRUE(f.index.mayHold(laterPath));
    // A folder listed right after a change is listed again at the next look,
    // so a change under the same time stamp is not lost.
    f.put("N0CALL", "<station/>", 1.0);
    f.pastRecheck();
    EXPECT_FALSE(f.missingOrOld("N0CALL", 60.0));
}

} // namespace
