/*
 * Tests the CQ zone award from list text to totals. Some tests call the parser and the counting
 * directly, while others write a list to a temporary folder, load it through the data source,
 * count the host's log and read the results back. For the data source the order is fixed: log and
 * list first, then the load, then the counting pass with its events delivered.
 */
#include "awards/AwardsCQZONEDataSource.h"
#include "awards/CqZoneCounting.h"
#include "core/ModeAndBandTables.h"
#include "platform/Preferences.h"
#include "tests/awards/AwardTestContacts.h"
#include "tests/awards/FakeAwardsHost.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

namespace cqzonetest {

// Call and entity are the same for every contact, so tests differ only in zone, band, confirmation
// and year. With no received value the contact counts as worked only.
QSORecord zoneContact(const QString &zone, const QString &band, const QString &received = QString(),
                      int year = 2020)
{
    AwardTestContact contact(QStringLiteral("JA1ZZ"), 339, band);
    contact.qso.setCq_zone(zone);
    contact.qso.setQso_start(QDateTime(QDate(year, 3, 1), QTime(12, 0), QTimeZone::utc()));
    return contact.confirmedBy(received).record();
}

class CqZoneAwardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        Preferences prefs;
        // Removes what an earlier test or run may have stored, so each test starts from the
        // default award options.
        for (const char *key : {"awards_cqzone_worked", "awards_cqzone_confirmed", "awards_cqwaz_marathon_entities"})
            prefs.remove(QString::fromLatin1(key));
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("cqzone"));
    }
    void writeList(const QByteArray &text)
    {
        QFile file(host.dataFolder + QStringLiteral("/cq_zone.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Events are processed after the counting so that results queued for this thread are in place
    // when the test reads them.
    void pass(AwardsCQZONEDataSource &source)
    {
        source.fillInCQZONEStats(nullptr);
        QCoreApplication::processEvents();
    }

    FakeAwardsHost host;
};

TEST_F(CqZoneAwardTest, ListLinesGiveZoneNameAndPrefixes)
{
    QStringList rejected;
    // Three lines become rows: 5, 7 and the second 5. The blank line and the line without a number
    // are dropped silently, and only the one whose number cannot be read is reported. The carriage
    // return does not end up in the prefixes.
    const CqZoneTable table =
        CqZoneCounting::parseList(QStringLiteral("5\tEastern North America\tK1,VE1\r\n\n7\x01\x02Named\nabc\tX\n\tnone\n"
                                                 "5\tAgain\n"),
                                  &rejected);
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(table.rows.at(0).zone_num, 5);
    EXPECT_EQ(table.rows.at(0).name, QStringLiteral("Eastern North America"));
    EXPECT_EQ(table.rows.at(0).prefixes, QStringLiteral("K1,VE1"));
    EXPECT_EQ(table.rows.at(1).name, QStringLiteral("Named")); // any control characters separate
    EXPECT_EQ(rejected, QStringList{QStringLiteral("abc\tX")});
    // A repeated zone adds a row; the look-up holds the later one.
    EXPECT_EQ(table.find(5)->name, QStringLiteral("Again"));
}

TEST_F(CqZoneAwardTest, CountsLegalBandsShowsZoneAsThreeDigitsAndAnswersFindCQZone)
{
    writeList("5\tEastern North America\tK1,VE1\n14\n");
    // Only the confirmed 20M contact counts. The 60M one is on a band the award does not allow,
    // the next two have no readable zone, and zone 33 is not in the list.
    host.log = {zoneContact(QStringLiteral("5"), QStringLiteral("60M")), zoneContact(QStringLiteral("5"), QStringLiteral("20M"), QStringLiteral("Y")),
                zoneContact(QStringLiteral("x"), QStringLiteral("20M")), zoneContact(QString(), QStringLiteral("20M")),
                zoneContact(QStringLiteral("33"), QStringLiteral("20M"))};
    AwardsCQZONEDataSource source(host);
    // Before the load there is no table to search, and the answer is empty.
    EXPECT_FALSE(source.findCQZone(5));
    ASSERT_TRUE(source.loadCQZONEAwardsNow());
    pass(source);
    const std::optional<cqzone_award> zone = source.findCQZone(5);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->worked, 1);
    EXPECT_EQ(zone->received, 1);
    EXPECT_EQ(zone->calls, QSet<QString>{QStringLiteral("JA1ZZ")});
    EXPECT_FALSE(source.findCQZone(33));
    // The number is padded to three digits for display, though it is stored as a plain integer.
    EXPECT_EQ(source.objectValue(QStringLiteral("zone_num"), 0), QStringLiteral("005"));
    EXPECT_EQ(source.objectValue(QStringLiteral("prefixes"), 0), QStringLiteral("K1,VE1"));
    EXPECT_EQ(source.totalsText(), QStringLiteral("1 out of 2 zones worked, 1 zones confirmed."));
}

TEST_F(CqZoneAwardTest, MarathonCountsOnlyThisYear)
{
    const CqZoneTable list = CqZoneCounting::parseList(QStringLiteral("5\n"));
    const int thisYear = QDate::currentDate().year();
    const QSOList log{zoneContact(QStringLiteral("5"), QStringLiteral("20M"), QString(), thisYear - 1),
                      zoneContact(QStringLiteral("5"), QStringLiteral("40M"), QString(), thisYear)};
    CqZoneCounting::Inputs inputs;
    // With the default inputs both years count, which gives 2; setting the marathon year leaves
    // only this year's contact.
    EXPECT_EQ(CqZoneCounting::count(list, &log, inputs).table.find(5)->worked, 2);
    inputs.marathonYear = thisYear;
    EXPECT_EQ(CqZoneCounting::count(list, &log, inputs).table.find(5)->worked, 1);
}

TEST_F(CqZoneAwardTest, FortyZonesTwelveWorkedThreeConfirmed)
{
    QByteArray list;
    for (int zone = 1; zone <= 40; ++zone)
        list += QByteArray::number(zone) + '\n';
    writeList(list);
    // Zones 1 to 12 are worked and the first three of them are confirmed, which leaves 28 in the
    // list untouched.
    for (int zone = 1; zone <= 12; ++zone)
        host.log.append(zoneContact(QString::number(zone), QStringLiteral("20M"), zone <= 3 ? QStringLiteral("Y") : QString()));
    AwardsCQZONEDataSource source(host);
    ASSERT_TRUE(source.loadCQZONEAwardsNow());
    pass(source);
    EXPECT_EQ(source.totalsText(), QStringLiteral("12 out of 40 zones worked, 3 zones confirmed."));
    // The summary pads to two digits, so 3 is shown as 03.
    EXPECT_EQ(host.summaries.value(2), QStringLiteral("WAZ: 12/03"));
}

TEST_F(CqZoneAwardTest, WithoutAnyListTheTableStaysBusy)
{
    AwardsCQZONEDataSource source(host);
    EXPECT_FALSE(source.loadCQZONEAwardsNow());
    // A failed load leaves the source busy, and a recalculation skips busy sources.
    EXPECT_FALSE(source.idle());
    host.log = {zoneContact(QStringLiteral("5"), QStringLiteral("20M"))};
    // Counting without a list must still be harmless: the table exists but has no rows, even with
    // a contact in the log.
    pass(source);
    EXPECT_TRUE(source.table()->rows.isEmpty());
}

TEST_F(CqZoneAwardTest, ShippedListHoldsTheFortyZones)
{
    // Reads the shipped file itself, so a bad edit to the list fails here. The ends are checked as
    // well as the count, since 40 rows alone could hide a wrong range.
    QFile file(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/cq_zone.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const CqZoneTable table = CqZoneCounting::parseList(QString::fromUtf8(file.readAll()));
    ASSERT_EQ(table.rows.size(), 40);
    EXPECT_EQ(table.rows.constFirst().zone_num, 1);
    EXPECT_EQ(table.rows.constLast().zone_num, 40);
}

} // namespace cqzonetest
