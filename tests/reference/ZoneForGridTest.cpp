// The grid-to-zone tables cq.plist and itu.plist.

#include "reference/QBDXCCController.h"

#include "platform/KeyedArchive.h"
#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Builds the bytes of a grid table from grid and zone pairs; zones are stored as text, which lets
// a test include values such as "5a" or an empty one.
QByteArray zoneArchive(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QCborMap map;
    for (const auto &[grid, zone] : entries)
        map.insert(QString::fromLatin1(grid), QString::fromLatin1(zone));
    return KeyedArchive::encode(map);
}

// Both loads only queue their work, so the tables may be read only after the drain.
void loadZones(QBDXCCController &controller)
{
    controller.loadCQSuggestions();
    controller.loadITUSuggestions();
    ReferenceTest::drainAll(controller);
}

} // namespace

TEST(ZoneForGridTest, LongGridFallsBackToItsSquareAndZonesAreChecked)
{
    FakeReferenceHost host("zones");
    // Each odd entry tests one rule: an empty zone for a long grid, 41 just above the highest CQ
    // zone 40, zone 0, and a zone with a letter in it.
    host.writeData("cq.plist", zoneArchive({{"FN31", "5"}, {"FN31PR", ""}, {"FN42", "41"}, {"FN43", "0"},
                                            {"FN44", "5a"}, {"JO62", "14"}, {"JO62QM", "15"}}));
    // The same 41 is valid here because ITU zones run to 90, so 91 is the first value too high.
    host.writeData("itu.plist", zoneArchive({{"FN31", "8"}, {"FN42", "41"}, {"FN45", "91"}}));
    QBDXCCController controller(&host);
    loadZones(controller);

    struct Case
    {
        const char *grid;
        std::optional<QString> cq;
        std::optional<QString> itu;
    };
    // The two tables answer independently: JO62QM has its own CQ zone 15, JO62AA falls back to 14
    // from JO62, and neither has an ITU zone because that table holds no JO62 entry. Grids of
    // three, five or eight characters get no answer, even where they begin with the listed FN31.
    const Case cases[] = {
        {"FN31", QStringLiteral("5"), QStringLiteral("8")},
        {"fn31pr", QStringLiteral("5"), QStringLiteral("8")},   // empty long entry: the square
        {"FN31AA", QStringLiteral("5"), QStringLiteral("8")},   // missing long entry: the square
        {"JO62QM", QStringLiteral("15"), std::nullopt},
        {"JO62AA", QStringLiteral("14"), std::nullopt},
        {"FN42", std::nullopt, QStringLiteral("41")},           // 41 is no CQ zone, a fine ITU one
        {"FN43", std::nullopt, std::nullopt},                   // zone 0
        {"FN44", std::nullopt, std::nullopt},                   // not all digits
        {"FN45", std::nullopt, std::nullopt},                   // 91 is no ITU zone
        {"FN3", std::nullopt, std::nullopt},
        {"FN31P", std::nullopt, std::nullopt},
        {"FN31PRXX", std::nullopt, std::nullopt},
        {"ZZ00", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(controller.cqZoneForGrid(c.grid), c.cq) << c.grid;
        EXPECT_EQ(controller.ituZoneForGrid(c.grid), c.itu) << c.grid;
    }
}

TEST(ZoneForGridTest, MissingFilesKeepTablesAndDamagedOnesLeaveNone)
{
    FakeReferenceHost host("zones-missing");
    QBDXCCController controller(&host);
    // Before any load there is no table, and a lookup gives no zone instead of failing.
    EXPECT_EQ(controller.cqZoneForGrid("FN31"), std::nullopt);

    host.writeData("cq.plist", zoneArchive({{"FN31", "5"}}));
    loadZones(controller);
    EXPECT_EQ(controller.cqZoneForGrid("FN31"), QStringLiteral("5"));

    // With the file gone the load leaves the earlier table in place, so FN31 still answers 5.
    QFile::remove(QDir(host.dataPath()).filePath("cq.plist"));
    loadZones(controller);
    EXPECT_EQ(controller.cqZoneForGrid("FN31"), QStringLiteral("5"));

    // A file that is present but unreadable is treated differently from a missing one: the old
    // table is dropped, and FN31 no longer has a zone.
    host.writeData("cq.plist", "damaged");
    // The capture has to exist before the load starts, or the message would be logged unseen.
    LogCapture log;
    loadZones(controller);
    EXPECT_TRUE(log.hasLineStartingWith("QBDXCCController:loadCQSuggestions:cannot read "));
    EXPECT_EQ(controller.cqZoneForGrid("FN31"), std::nullopt);
}
