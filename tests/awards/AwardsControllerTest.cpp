/*
 * Drives the awards controller from list files to answers. Small zone, state and island lists are
 * written to a temporary folder, a log of two contacts is set on the host, the lists are loaded,
 * the counts are filled in and pending events are delivered. Only then are statuses, names and
 * look-ups asked for, because they come from the loaded and counted tables.
 */
#include "awards/AwardsCQZONEDataSource.h"
#include "awards/AwardsController.h"
#include "awards/AwardsIotaDataSource.h"
#include "awards/AwardsStateDataSource.h"
#include "core/ModeAndBandTables.h"
#include "tests/awards/AwardTestContacts.h"
#include "tests/awards/FakeAwardsHost.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

namespace controllertest {

// A failed ASSERT here leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// What the delegate hears through AwardsControl once the tables have
// counted: statuses, names and the state tests come from the tables.
TEST(AwardsControllerTest, AnswersComeFromTheCountedTables)
{
    buildModeAndBandTables();
    FakeAwardsHost host;
    host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("controller"));
    // Zone 14 has a number alone, with no name or prefixes, and must still be counted.
    writeFile(host.dataFolder + QStringLiteral("/cq_zone.dat"), "5\tEastern\tK1\n14\n");
    writeFile(host.dataFolder + QStringLiteral("/us_states.dat"), "Hawaii\tHI\nNew York\tNY\n");
    writeFile(host.dataFolder + QStringLiteral("/fulllist.json"),
              R"({"content": [{"refno": "EU-005", "name": "Great Britain", "dxcc_num": "223",
                 "latitude_max": 59, "latitude_min": 49, "longitude_max": 2, "longitude_min": -8}]})");
    AwardTestContact confirmed(QStringLiteral("G3ABC"), 223, QStringLiteral("20M"));
    confirmed.qso.setCq_zone(QStringLiteral("14"));
    confirmed.qso.setIota(QStringLiteral("EU-005"));
    AwardTestContact worked(QStringLiteral("K1ABC"), 291, QStringLiteral("20M"));
    worked.qso.setCq_zone(QStringLiteral("5"));
    // confirmedBy() changes the contact and returns it, so record() copies the zone and island set
    // above as well. The second contact has no confirmation.
    host.log = {confirmed.confirmedBy(QStringLiteral("Y")).record(), worked.record()};

    AwardsController controller(host);
    // Asked before any list is loaded: the state name is already known, while abbreviations are
    // not until the state list has been read.
    EXPECT_TRUE(controller.validUSStateName(QStringLiteral("district of columbia")));
    EXPECT_FALSE(controller.validUSStateAbbreviation(QStringLiteral("NY")));
    ASSERT_TRUE(controller.state().loadStateAwardsNow());
    ASSERT_TRUE(controller.cqZone().loadCQZONEAwardsNow());
    controller.iota().loadIotaAwardsJson();
    controller.fillInCQZONEStats();
    controller.fillInIotaStats();
    // Delivers what the counting has queued, so it must come before the first check on a status.
    QCoreApplication::processEvents();

    EXPECT_TRUE(controller.validUSStateAbbreviation(QStringLiteral("ny")));
    // Hawaii is in the list, but the second argument narrows the answer by entity, and 291 does
    // not accept it.
    EXPECT_FALSE(controller.validUSStateAbbreviation(QStringLiteral("HI"), 291));
    EXPECT_EQ(controller.stateNameToAbbreviation(QStringLiteral("hawaii")), QStringLiteral("HI"));
    // Status 2 means confirmed and 1 means worked only, matching the two contacts in zones 14 and
    // 5.
    EXPECT_EQ(controller.findCQZone(14)->status, 2u);
    EXPECT_EQ(controller.findCQZone(5)->status, 1u);
    EXPECT_EQ(controller.findCQZone(5)->name, QStringLiteral("Eastern"));
    // The list written above holds zones 5 and 14 only, so 40 gives an empty result.
    EXPECT_FALSE(controller.findCQZone(40));
    EXPECT_EQ(controller.fastIotaStatus(QStringLiteral("eu-005")), 2u);
    const std::optional<IotaAward> island = controller.getIota(QStringLiteral("eu-005"));
    ASSERT_TRUE(island);
    EXPECT_EQ(island->iota_name, QStringLiteral("Great Britain"));
    EXPECT_EQ(island->dxcc_num, QStringLiteral("223"));
    // Longitude comes first. The point lies inside the island's box, -8 to 2 in longitude and 49
    // to 59 in latitude; with the arguments swapped it would lie outside.
    EXPECT_EQ(controller.geolocate_iota(-3.0, 52.0)->iota_id, QStringLiteral("EU-005"));
    EXPECT_TRUE(controller.dataSourceIdle(1));
    EXPECT_EQ(controller.table(3), &controller.iota());
}

} // namespace controllertest
