/*
 * Checks how logged contacts turn into worked and confirmed US states, from a list file to table
 * rows, totals text and the host's summary. The fixture clears stored settings and writes a short
 * list into a temporary folder; a test then fills the fake host's log, builds a source, loads the
 * list, runs a pass and reads the rows. The list has to be loaded before a pass, since it supplies
 * the rows that are counted. The distance and shipped-list tests skip the source and call the
 * counting functions directly.
 */
#include "awards/AwardsStateDataSource.h"
#include "awards/StateCounting.h"
#include "core/ModeAndBandTables.h"
#include "platform/Preferences.h"
#include "tests/awards/AwardTestContacts.h"
#include "tests/awards/FakeAwardsHost.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

namespace statetest {

QSORecord stateContact(int dxcc, const QString &state, const QString &band = QStringLiteral("20M"),
                       const QString &received = QString())
{
    AwardTestContact contact(QStringLiteral("W1AW"), dxcc, band);
    contact.qso.setState(state);
    return contact.confirmedBy(received).record();
}

class StateAwardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buildModeAndBandTables();
        Preferences prefs;
        // Preferences outlive a test: the sixty-metre test stores the any-band option as true,
        // which would make its own first expectation of 0 fail on the next run.
        for (const char *key : {"awards_state_worked", "awards_state_confirmed", "awards_states_check_grids",
                                "awards_states_any_band"})
            prefs.remove(QString::fromLatin1(key));
        host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("states"));
        // No row for the District of Columbia.
        QFile file(host.dataFolder + QStringLiteral("/us_states.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The line endings are mixed on purpose, and the last line has no tab, so it yields no
        // row. The file is closed when it goes out of scope at the end of SetUp, before a test
        // loads it.
        file.write("Maryland\tMD\r\nHawaii\tHI\nAlaska\tAK\nNew York\tNY\nNowhere\n");
    }
    void pass(AwardsStateDataSource &source)
    {
        // Events queued by the pass are handled before the caller reads the table.
        source.fillInStateStats(nullptr);
        QCoreApplication::processEvents();
    }
    const state_award &row(AwardsStateDataSource &source, const QString &abbreviation)
    {
        // The fixture keeps the shared pointer so that the returned reference stays valid after
        // this method ends. The next call replaces it, so use one row before asking for another.
        // The abbreviation must be in the list, because the result of find is dereferenced
        // directly.
        table = source.table();
        return *table->find(abbreviation);
    }

    FakeAwardsHost host;
    std::shared_ptr<const StateTable> table;
};

TEST_F(StateAwardTest, DistrictOfColumbiaCountsForMarylandOnlyFromTheUnitedStates)
{
    // Three of these seven count: "dc" from 291 goes to Maryland, "ny" from 291 to New York and
    // "AK" from 6 to Alaska. The others have an unlisted state or an entity that does not match
    // it. Only the 40M contact is confirmed, hence 3 worked and 1 confirmed.
    host.log = {stateContact(291, QStringLiteral("dc")), stateContact(6, QStringLiteral("dc")),
                stateContact(291, QStringLiteral("ny"), QStringLiteral("40M"), QStringLiteral("Y")),
                stateContact(291, QStringLiteral("ZZ")), stateContact(230, QStringLiteral("NY")),
                // A state counts only for its own entity.
                stateContact(6, QStringLiteral("NY")), stateContact(6, QStringLiteral("AK"))};
    AwardsStateDataSource source(host);
    ASSERT_TRUE(source.loadStateAwardsNow());
    EXPECT_EQ(source.table()->rows.size(), 4); // the line without an abbreviation is skipped
    pass(source);
    EXPECT_EQ(row(source, QStringLiteral("MD")).worked, 1);
    EXPECT_EQ(row(source, QStringLiteral("AK")).worked, 1);
    EXPECT_EQ(row(source, QStringLiteral("NY")).worked, 1);
    EXPECT_EQ(row(source, QStringLiteral("NY")).bands_confirmed, QStringLiteral("40M"));
    EXPECT_EQ(row(source, QStringLiteral("MD")).bands_worked, QStringLiteral("20M"));
    // One confirmed state is written in the singular.
    EXPECT_EQ(source.totalsText(), QStringLiteral("3 out of 4 states worked, 1 state confirmed."));
    // The summary pads both counts to two digits, unlike the totals text.
    EXPECT_EQ(host.summaries.value(1), QStringLiteral("WAS: 03/01"));
}

TEST_F(StateAwardTest, LookupsByAbbreviationEntityAndName)
{
    AwardsStateDataSource source(host);
    // Before the list: only the District of Columbia.
    EXPECT_FALSE(source.validUSStateAbbreviation(QStringLiteral("NY")));
    EXPECT_TRUE(source.validUSStateAbbreviation(QStringLiteral("dc")));
    EXPECT_TRUE(source.validUSStateName(QStringLiteral("District Of Columbia")));
    ASSERT_TRUE(source.loadStateAwardsNow());
    const struct
    {
        const char *text;
        int dxcc;
        // The list file gives no entity numbers, yet Hawaii is valid only with 110 and Alaska only
        // with 6, so the entity follows from the abbreviation.
        bool valid;
    } cases[] = {{"HI", 110, true}, {"HI", 291, false}, {"DC", 291, true}, {"dc", 6, false},
                 {"ak", 6, true},   {"NY", 291, true},  {"", 291, false},  {"XX", 291, false}};
    for (const auto &test : cases)
        EXPECT_EQ(source.validUSStateAbbreviation(QString::fromLatin1(test.text), test.dxcc), test.valid)
            << test.text << " " << test.dxcc;
    EXPECT_TRUE(source.validUSStateAbbreviation(QStringLiteral("ny")));
    EXPECT_FALSE(source.validUSStateAbbreviation(QString()));
    EXPECT_TRUE(source.validUSStateName(QStringLiteral("district of columbia")));
    // The District's name is valid without a row, but there is no abbreviation to return for it.
    EXPECT_EQ(source.stateNameToAbbreviation(QStringLiteral("district of columbia")), QString());
    EXPECT_EQ(source.stateNameToAbbreviation(QStringLiteral("new york")), QStringLiteral("NY"));
    EXPECT_EQ(source.stateNameToAbbreviation(QStringLiteral("Atlantis")), QString());
    EXPECT_FALSE(source.validUSStateName(QString()));
}

TEST_F(StateAwardTest, SixtyMetresCountOnlyWithTheAnyBandOption)
{
    host.log = {stateContact(291, QStringLiteral("NY"), QStringLiteral("60M"))};
    AwardsStateDataSource source(host);
    ASSERT_TRUE(source.loadStateAwardsNow());
    pass(source);
    EXPECT_EQ(row(source, QStringLiteral("NY")).worked, 0);
    // Changing the option is enough to have the log counted again; no second pass is started here.
    source.optionChanged(AwardsStateDataSource::anyBandOption, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(row(source, QStringLiteral("NY")).worked, 1);
    EXPECT_TRUE(Preferences().boolValue(QStringLiteral("awards_states_any_band"), false));
}

TEST_F(StateAwardTest, LocationOptionKeepsContactsFromWithinEightyKilometres)
{
    const StateTable list = StateCounting::parseList(QStringLiteral("New York\tNY\n"));
    QSOList log;
    // The two FN31 grids are near enough, FN42 is too far, and a contact without a grid is not
    // counted while a station position is given. That leaves 2 of 4.
    for (const char *grid : {"FN31pr", "fn31", "FN42", ""}) {
        AwardTestContact contact(QStringLiteral("W1AW"), 291, QStringLiteral("20M"));
        contact.qso.setState(QStringLiteral("NY"));
        contact.qso.setMy_grid(QString::fromLatin1(grid));
        log.append(contact.record());
    }
    StateCounting::Inputs inputs;
    inputs.stationLatitudeLongitude = std::make_pair(41.7, -72.7); // FN31pr
    // FN31's centre lies about 25 km away, FN42's about 160 km.
    EXPECT_EQ(StateCounting::count(list, &log, inputs).table.find(QStringLiteral("NY"))->worked, 2);
    // One degree of longitude on the equator is 6371 km × π / 180, about 111.19 km.
    EXPECT_NEAR(StateCounting::haversineKilometres(0, 0, 0, 1), 111.19, 0.01);
}

TEST_F(StateAwardTest, ShippedListHoldsFiftyStatesAndTheDistrict)
{
    QFile file(QStringLiteral(VELLUMAR_SOURCE_DIR "/data_files/us_states.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const StateTable table = StateCounting::parseList(QString::fromUtf8(file.readAll()));
    // A fatal check, so that the lookups below, which dereference their results, do not run on a
    // list of the wrong size.
    ASSERT_EQ(table.rows.size(), 51);
    EXPECT_EQ(table.find(QStringLiteral("HI"))->dxcc, 110);
    EXPECT_EQ(table.find(QStringLiteral("AK"))->dxcc, 6);
    EXPECT_EQ(table.find(QStringLiteral("DC"))->state_name, QStringLiteral("District of Columbia"));
}

} // namespace statetest
