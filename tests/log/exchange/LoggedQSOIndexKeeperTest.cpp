/*
 * Checks that an index handed back by LoggedQSOIndexKeeper answers like one built afresh. keep()
 * stores an index, contacts still to be filed and a contents generation; take() gives the index
 * out once, with those contacts filed, and only for the same generation. The kept and the rebuilt
 * index then get the same probes.
 */
#include "core/ModeAndBandTables.h"
#include "log/exchange/LoggedQSOIndex.h"
#include "log/exchange/LoggedQSOIndexKeeper.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

QSORecord contact(const char *call, qint64 startSecs, const char *band, const char *mode)
{
    QSOObject qso;
    qso.setCall(QLatin1String(call));
    qso.setQso_start(QDateTime::fromSecsSinceEpoch(startSecs, Qt::UTC));
    qso.setBand_tx(QLatin1String(band));
    qso.setMode(QLatin1String(mode));
    return makeQSORecord(std::move(qso));
}

// A kept index, once the additions kept beside it are filed, answers every
// lookup as one built over the whole log does, down to the twin it names.
TEST(LoggedQSOIndexKeeperTest, KeptIndexWithItsAdditionsAnswersAsARebuiltOne)
{
    buildModeAndBandTables();
    const QSOList earlier = {contact("W1AW", 1700000000, "20M", "FT8"), contact("DL1ABC", 1700003600, "40M", "CW"),
                             contact("w1aw", 1700000020, "20m", "FT4")};
    const QSOList later = {contact("W1AW", 1700000010, "20M", "FT8"), contact("G4XYZ", 1700007200, "10M", "SSB"),
                           contact("DL1ABC", 1700003630, "40M", "CW")};

    LoggedQSOIndexKeeper keeper;
    keeper.keep(std::make_unique<LoggedQSOIndex>(earlier), later, 7);
    // A wrong generation empties the keeper, so keep() is called again below, with a newly built
    // index because the first was moved away.
    EXPECT_FALSE(keeper.take(8)) << "kept at another contents generation";
    EXPECT_FALSE(keeper.take(7)) << "a stale index is not kept either";

    keeper.keep(std::make_unique<LoggedQSOIndex>(earlier), later, 7);
    const std::unique_ptr<LoggedQSOIndex> kept = keeper.take(7);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(keeper.take(7)) << "taken: the keeper holds nothing";
    const LoggedQSOIndex rebuilt(earlier + later);

    QSOList probes = earlier + later;
    // The G4XYZ probe lies 100 seconds from its contact, outside the window of one minute; W1AW on
    // CW misses by its mode, and K1ZZZ is not logged.
    probes += {contact("W1AW", 1700000030, "20M", "FT8"), contact("W1AW", 1700000030, "20M", "CW"),
               contact("DL1ABC", 1700003620, "40M", "CW"), contact("K1ZZZ", 1700000000, "20M", "FT8"),
               contact("G4XYZ", 1700007300, "10M", "SSB")};
    for (const QSORecord &probe : std::as_const(probes)) {
        SCOPED_TRACE(probe->call().toStdString() + " " + probe->qso_start().toString(Qt::ISODate).toStdString());
        EXPECT_EQ(kept->containsCall(probe->call()), rebuilt.containsCall(probe->call()));
        EXPECT_EQ(kept->findExactQSO(*probe, 1.0), rebuilt.findExactQSO(*probe, 1.0));
    }
    // The probe is itself filed, 0 seconds away, yet the contact 30 seconds before it wins by
    // filing order.
    EXPECT_EQ(kept->findExactQSO(*later.last(), 1.0), earlier.at(1)) << "the first filed twin";
}

} // namespace
