/*
 * Checks a cache that turns the shown contacts into maps of field values. The cache is asked with
 * a source and a list: the same list on an unchanged log gets the kept maps back, while a written
 * edit or another list gets new ones. Making the maps may be split over threads, which must not
 * change the result.
 */
#include "log/store/QSOFieldMapCache.h"
#include "platform/NamedLock.h"
#include "tests/log/store/QSODataSourceFixture.h"

namespace {

using FieldMapCacheTest = QSODataSourceFixture;

QStringList callsOf(const QList<QVariantMap> &maps)
{
    QStringList calls;
    for (const QVariantMap &map : maps)
        calls.append(map.value(QStringLiteral("call")).toString());
    return calls;
}

TEST_F(FieldMapCacheTest, AnUnchangedLogIsAnsweredWithTheMapsKeptAndAChangeMakesThemAgain)
{
    for (const char *call : {"K1ABC", "W2XYZ", "DL1AA"})
        ASSERT_TRUE(source->addRecord(contact(QLatin1String(call)), false));
    QSOFieldMapCache cache;
    const QSOList shown = source->getQualifiedLogArrayPointer();
    const std::optional<QList<QVariantMap>> first = cache.fieldMaps(*source, shown);
    ASSERT_TRUE(first);
    EXPECT_EQ(callsOf(*first), (QStringList{QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("DL1AA")}));
    EXPECT_TRUE(first->first().contains(QStringLiteral("qso_start")));
    const std::optional<QList<QVariantMap>> again = cache.fieldMaps(*source, shown);
    ASSERT_TRUE(again);
    // Compares addresses and not contents: equal pointers mean both lists share one block of data,
    // which maps made anew would not.
    EXPECT_EQ(again->constData(), first->constData()) << "nothing changed: the maps are not made again";

    // A contact edited in place and written: its new value, never the kept one.
    QSOList edited{shown.at(1)};
    {
        // The record is changed under the array lock, and the block ends so that the lock is
        // released before the save.
        NamedLockGuard lock(source->qso_array_lock(), "test");
        edited.first()->setCall(QStringLiteral("W2XYZ/P"));
    }
    ASSERT_EQ(source->writeQSOsToDisk(edited, QStringLiteral("test")), 1);
    const std::optional<QList<QVariantMap>> afterEdit = cache.fieldMaps(*source, shown);
    ASSERT_TRUE(afterEdit);
    EXPECT_EQ(afterEdit->at(1).value(QStringLiteral("call")).toString(), QStringLiteral("W2XYZ/P"));

    // Another shown list (a search result, a contact added) gets its own maps.
    const std::optional<QList<QVariantMap>> found = cache.fieldMaps(*source, {shown.at(2)});
    ASSERT_TRUE(found);
    EXPECT_EQ(callsOf(*found), QStringList{QStringLiteral("DL1AA")});
    ASSERT_TRUE(source->addRecord(contact(QStringLiteral("JA1AAA")), false));
    const std::optional<QList<QVariantMap>> added = cache.fieldMaps(*source, source->getQualifiedLogArrayPointer());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->size(), 4);
}

TEST_F(FieldMapCacheTest, MapsMadeOnSeveralThreadsKeepTheOrderOfOneThread)
{
    // Eleven contacts do not divide evenly by 2, 3 or 4, and 16 threads are more than there are
    // contacts, so uneven and empty shares are both covered.
    QSOList shown;
    for (int index = 0; index < 11; ++index)
        shown.append(contact(QStringLiteral("K%1ABC").arg(index)));
    const QList<QVariantMap> single = QSOFieldMapCache::makeFieldMaps(shown, 1);
    ASSERT_EQ(single.size(), 11);
    for (int threads : {2, 3, 4, 16}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(QSOFieldMapCache::makeFieldMaps(shown, threads), single);
    }
    EXPECT_TRUE(QSOFieldMapCache::makeFieldMaps({}, 4).isEmpty());
}

} // namespace
