// POTA parks and SOTA summits: the gzip CSV lists, their quote rule and
// refusals, park references with trailing matter, and the summits' worked
// and confirmed counts from a faked log.

#include "reference/QBDXCCController.h"

#include "reference/AwardListCsv.h"
#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <QMutex>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The load must refuse this line as a park, which Park::initWithCSV does by its first column.
const QByteArray parksHeader =
    "\"reference\",\"name\",\"active\",\"entityId\",\"locationDesc\",\"latitude\",\"longitude\",\"grid\"\n";

// Parks K-1000 onwards, so a list reaches the least number of lines.
QByteArray fillerParks(int count)
{
    QByteArray lines;
    // One arg call fills both places marked %1, so reference and name carry the same number. A
    // count of 100 gives K-1000 to K-1099.
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("\"K-%1\",\"Filler Park %1\",\"1\",\"291\",\"US-CT\",\"41.5\",\"-72.5\",\"FN31\"\n")
                     .arg(1000 + i)
                     .toLatin1();
    return lines;
}

// Each row tries one rule: too few columns for a position, deleted parks, the same reference in
// two spellings, positions that are not usable, and rows without a reference or a name.
const QByteArray parkLines =
    "\"K-0001\",\"Acadia National Park\",\"1\",\"291\",\"US-ME\",\"44.31\",\"-68.2034\",\"FN54vh\"\n"
    "\"K-0002\",\"Park, With Comma\",\"1\",\"291\",\"US-ME|US-NH\",\"44.0\",\"-71.0\",\"FN44\"\n"
    "K-0003,Five Columns,1,291,US-VT\n"
    "K-0004,Six Columns,1,291,US-VT,44.0\n"
    "K-0005,Seven Columns,1,291,US-VT,44.0,-72.0\n"
    "K-0006,Deleted Park,0,291,US-VT,44.0,-72.0,FN34\n"
    "K-0007,DELETED - gone,0,291,US-VT,44.0,-72.0,FN34\n"
    "K-0008,Alpha Twin,1,291,US-VT,44.0,-72.0,FN34\n"
    "k-0008,Beta Twin,1,291,US-VT,44.0,-72.0,FN34\n"
    "K-0009,No Position,1,291,US-VT,0,0,FN34\n"
    "K-0010,Placeholder Grid,1,291,US-VT,44.0,-72.0,AA00\n"
    "K-0011,Bad Latitude,1,291,US-VT,91,-72.0,FN34\n"
    ",No Reference,1,291,US-VT,44.0,-72.0,FN34\n"
    "K-0012,,1,291,US-VT,44.0,-72.0,FN34\n"
    "K-0013,Short Codes,1,291,US|CA-ON,44.0,-72.0,FN34\n";

QByteArray parksList()
{
    return parksHeader + parkLines + fillerParks(100);
}

// Two lines come before the first summit. The title line reappears in the load's log message, and
// the column line puts longitude before latitude.
const QByteArray summitsHead = "SOTA Summits List (Date=01/01/2024)\n"
                               "SummitCode,AssociationName,RegionName,SummitName,AltM,AltFt,GridRef1,GridRef2,"
                               "Longitude,Latitude,Points,BonusPoints\n";

// The arguments follow the column order, longitude first. The name goes in as given, so one that
// contains a comma must bring its own quotes.
QByteArray summitLine(const QString &code, const QString &name, const QString &longitude, const QString &latitude)
{
    return QStringLiteral("%1,USA,Region,%2,1000,3281,0,0,%3,%4,10,3\n")
        .arg(code, name, longitude, latitude)
        .toUtf8();
}

// The two head lines count towards the least number of lines, so 97 fillers and no other lines
// make 99.
QByteArray summitsList(const QByteArray &lines, int fillers = 100)
{
    QByteArray list = summitsHead + lines;
    for (int i = 0; i < fillers; ++i)
        list += summitLine(QStringLiteral("W1/FI-%1").arg(100 + i), QStringLiteral("Filler"), QStringLiteral("-72"),
                           QStringLiteral("42"));
    return list;
}

// Positions exactly on the limits, -180 and 90, are valid, while 91 and 180.5 are just beyond
// them. The last two rows lack a latitude and most of their columns.
const QByteArray summitLines = summitLine("W7W/KG-001", "\"Mount Rainier, WA\"", "-121.7603", "46.8529")
                               + summitLine("w1/ha-001", "Mount Washington", "-71.3033", "44.2706")
                               + summitLine("XX/NP-001", "North Pole Edge", "-180", "90")
                               + summitLine("XX/BD-001", "Beyond The Pole", "10", "91")
                               + summitLine("XX/BD-002", "Beyond The Dateline", "180.5", "10")
                               + summitLine("XX/NO-001", "No Latitude", "10", "")
                               + "XX/SH-001,Short,Line\n";

// A log held in memory whose state a test can change between or during recounts. Recounts may run
// on a loader queue or on another thread, so the flags are atomic and the contacts are guarded by
// the mutex.
class FakeLog : public LogSnapshotSource
{
public:
    bool dataBaseOpen() const override { return open; }
    bool dataBaseBusy() const override { return busy; }
    bool shuttingDown() const override { return false; }
    // The list is copied under the mutex, so the caller walks its own copy without holding it. The
    // contacts themselves are shared, not copied.
    Snapshot getFullLogSnapShot() override
    {
        QMutexLocker guard(&mutex);
        return contacts;
    }

    // The contact is filled in completely before the mutex is taken, so a snapshot cannot catch it
    // half set. Each contact has the same call, since the counts go by summit.
    void add(const char *summit, const char *qslReceived, const char *qslSent = "")
    {
        auto qso = std::make_shared<QSOObject>();
        qso->setCall(QStringLiteral("K1ABC"));
        qso->setSota(QString::fromLatin1(summit));
        qso->setQsl_received(QString::fromLatin1(qslReceived));
        qso->setQsl_sent(QString::fromLatin1(qslSent));
        QMutexLocker guard(&mutex);
        contacts.append(qso);
    }

    std::atomic<bool> open{true};
    std::atomic<bool> busy{false};
    // Open to the tests, which must hold it when they remove contacts directly.
    QMutex mutex;
    Snapshot contacts;
};

} // namespace

TEST(ParksAndSummitsTest, ParksLoadWithTheirColumnRules)
{
    FakeReferenceHost host("parks-load");
    host.writeData("parkslist.csv.gz", ReferenceTest::gzip(parksList()));
    QBDXCCController controller(&host);
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0001")), nullptr);
    LogCapture log;
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadParks);
    // The 15 special rows lose two deleted parks, one without a reference and one without a name.
    // The two spellings of K-0008 make one park, which leaves 10, and 100 fillers bring the total
    // to 110.
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadParks:110 parks loaded, elapsed:")))
        << log.lines().join(u'\n').toStdString();

    const ParkPtr acadia = controller.getPark(QStringLiteral("K-0001"));
    ASSERT_NE(acadia, nullptr);
    EXPECT_EQ(acadia->name, QStringLiteral("Acadia National Park"));
    EXPECT_EQ(acadia->grid, QStringLiteral("FN54vh"));
    EXPECT_EQ(acadia->latitude, QStringLiteral("44.31"));
    EXPECT_TRUE(acadia->validGeo());
    EXPECT_EQ(acadia->state(), QStringLiteral("ME"));

    const ParkPtr comma = controller.getPark(QStringLiteral("K-0002"));
    ASSERT_NE(comma, nullptr);
    // The comma inside the quotes is turned into a bar before the line is split into columns, and
    // the name keeps the bar.
    EXPECT_EQ(comma->name, QStringLiteral("Park| With Comma"));
    EXPECT_EQ(comma->locationDesc, QStringLiteral("US-ME|US-NH"));

    // Below eight columns the whole position falls back to its defaults, even where part of it was
    // given: K-0004 has a latitude of 44.0 in the file and still gets 0.0.
    for (const char *reference : {"K-0003", "K-0004", "K-0005"}) {
        const ParkPtr park = controller.getPark(QString::fromLatin1(reference));
        ASSERT_NE(park, nullptr) << reference;
        EXPECT_EQ(park->latitude, QStringLiteral("0.0"));
        EXPECT_EQ(park->longitude, QStringLiteral("0.0"));
        EXPECT_EQ(park->grid, QStringLiteral("JJ00aa"));
        EXPECT_FALSE(park->validGeo()) << reference;
    }
    // Both rows have 0 in the active column and a name that begins with "deleted", once in mixed
    // case and once in capitals.
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0006")), nullptr);
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0007")), nullptr);
    // References are folded to upper case on loading, so k-0008 is the same park as K-0008 and the
    // later row replaces the earlier one.
    EXPECT_EQ(controller.getParkName(QStringLiteral("K-0008")), QStringLiteral("Beta Twin"));
    // A park without a usable position is still kept, and validGeo tells the difference. Callers
    // must ask it before they use the coordinates or the grid.
    EXPECT_FALSE(controller.getPark(QStringLiteral("K-0009"))->validGeo());
    EXPECT_FALSE(controller.getPark(QStringLiteral("K-0010"))->validGeo());
    EXPECT_FALSE(controller.getPark(QStringLiteral("K-0011"))->validGeo());
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0012")), nullptr);
    // For US|CA-ON the first location has no code, so the one from the second is given.
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0013"))->state(), QStringLiteral("ON"));
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0003"))->state(), QStringLiteral("VT"));
}

TEST(ParksAndSummitsTest, ParkReferencesWithTrailingMatter)
{
    FakeReferenceHost host("parks-references");
    host.writeData("parkslist.csv.gz", ReferenceTest::gzip(parksList()));
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadParks);

    struct Case
    {
        const char *text;
        const char *name;
    };
    // Just the first reference counts: " k-0001, K-0002" is trimmed, cut at the comma and folded
    // to K-0001. A blank, an at sign and a slash end it as well. With nothing before the comma,
    // the later reference is not tried.
    const Case cases[] = {
        {" k-0001, K-0002", "Acadia National Park"},
        {"K-0002,K-0001", "Park| With Comma"},
        {"k-0001 ", "Acadia National Park"},
        {"\tK-0001\n", "Acadia National Park"},
        {"K-0001@US-ME", "Acadia National Park"},
        {"K-0001 / US-ME", "Acadia National Park"},
        {"K-0001/2", "Acadia National Park"},
        {"K-9999", ""},
        {" , K-0001", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controller.getParkName(QString::fromLatin1(c.text)), QLatin1String(c.name)) << c.text;
    // The record holds the reference in its plain form, whatever text it was asked for with.
    EXPECT_EQ(controller.getPark(QStringLiteral(" k-0001, K-0002"))->reference, QStringLiteral("K-0001"));
}

TEST(ParksAndSummitsTest, ParkStateCodes)
{
    Park park;
    park.locationDesc = QStringLiteral("US");
    // A single location without a code gives no value at all, whereas several without a code give
    // an empty text below. Callers have to allow for both.
    EXPECT_FALSE(park.state().has_value());
    park.locationDesc = QStringLiteral("US|CA");
    EXPECT_EQ(park.state(), QStringLiteral(""));
    park.locationDesc = QStringLiteral("US-ME|US-NH");
    EXPECT_EQ(park.state(), QStringLiteral("ME"));
    // Five columns would be enough for a park, so it is the word in the first column that refuses
    // this line, in capitals as well as in the lower case of the real header.
    EXPECT_EQ(Park::initWithCSV(QStringLiteral("\"REFERENCE\",x,y,z,w")), nullptr);
    EXPECT_EQ(Park::initWithCSV(QStringLiteral("K-1,Name,1,291")), nullptr);
    EXPECT_EQ(Park::initWithCSV(QString()), nullptr);
}

TEST(ParksAndSummitsTest, QuoteRule)
{
    // The quotes go and the comma between them becomes a bar, so a later split at commas finds
    // three columns, not four.
    EXPECT_EQ(AwardListCsv::unquoted(QStringLiteral("a,\"b,c\",d")), QStringLiteral("a,b|c,d"));
    EXPECT_EQ(AwardListCsv::unquoted(QStringLiteral("\"a\",\"b,c\"")), QStringLiteral("a,b|c"));
    // An empty quoted field stops the passes: the later field splits.
    EXPECT_EQ(AwardListCsv::columns(QStringLiteral("a,\"\",\"b,c\"")).size(), 4);
    // A quote without a partner leaves the text as it was, which lets the loader recognise such a
    // line afterwards.
    EXPECT_EQ(AwardListCsv::unquoted(QStringLiteral("a,\"b")), QStringLiteral("a,\"b"));
    QString eleven;
    for (int i = 0; i < 11; ++i)
        eleven += QStringLiteral("\"x,y\",");
    // Ten quoted fields are the limit for one line. The eleven fields here hold 22 quotes, ten
    // passes take away 20, and the last pair remains.
    EXPECT_EQ(AwardListCsv::unquoted(eleven).count(u'"'), 2);
}

TEST(ParksAndSummitsTest, RefusedParksFilesKeepTheParks)
{
    FakeReferenceHost host("parks-refused");
    QBDXCCController controller(&host);
    {
        LogCapture log;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadParks);
        EXPECT_TRUE(log.contains(QStringLiteral("loadParks:parksslist.csv.gz not on disk")));
    }
    host.writeData("parkslist.csv.gz", ReferenceTest::gzip(parksList()));
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadParks);
    // The refusals below need a loaded park that could be lost.
    ASSERT_NE(controller.getPark(QStringLiteral("K-0001")), nullptr);

    const QByteArray whole = ReferenceTest::gzip(parksList());
    struct Case
    {
        const char *name;
        QByteArray file;
        QString logLine;
    };
    // The line limit is 100, and the header counts: with 98 parks there are 99 lines. A single bad
    // UTF-8 byte makes the whole text unreadable, so it reports 0 lines. The last case has enough
    // lines but no park in them, and so reaches the later check.
    const Case cases[] = {
        {"99 lines", ReferenceTest::gzip(parksHeader + fillerParks(98)),
         QStringLiteral("loadParks:Line End Error, lines:[99] ")},
        // Too few lines at LF and at CR LF: cut at CR as the last resort.
        {"99 lines, no final line end", ReferenceTest::gzip(parksHeader + fillerParks(98).chopped(1)),
         QStringLiteral("loadParks:Line End Error, lines:[1] ")},
        {"truncated gzip", whole.left(whole.size() / 2), QStringLiteral("loadParks:gunzippedData failed")},
        {"not gzip", parksList(), QStringLiteral("loadParks:gunzippedData failed")},
        {"empty file", QByteArray(), QStringLiteral("loadParks error data:length:[0] error:[empty file]")},
        {"empty list", ReferenceTest::gzip(QByteArray()), QStringLiteral("loadParks:Line End Error, lines:[0] ")},
        {"not UTF-8", ReferenceTest::gzip(parksList() + "\xff\n"), QStringLiteral("loadParks:Line End Error, lines:[0] ")},
        {"no park in 100 lines", ReferenceTest::gzip(QByteArray(100, '\n') + "x\n"),
         QStringLiteral("loadParks:no parks in")},
    };
    for (const Case &c : cases) {
        host.writeData("parkslist.csv.gz", c.file);
        LogCapture log;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadParks);
        EXPECT_TRUE(log.contains(c.logLine)) << c.name << "\n" << log.lines().join(u'\n').toStdString();
        // None of the refused files holds K-0001 in a form that may load, so finding it means that
        // the earlier table was kept.
        EXPECT_EQ(controller.getParkName(QStringLiteral("K-0001")), QStringLiteral("Acadia National Park")) << c.name;
    }
    // One hundred lines are a list.
    host.writeData("parkslist.csv.gz", ReferenceTest::gzip(parksHeader + fillerParks(99)));
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadParks);
    // An accepted list replaces the table and is not merged into it. K-0001 is gone, and K-1098 is
    // the last of the 99 fillers.
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0001")), nullptr);
    EXPECT_NE(controller.getPark(QStringLiteral("K-1098")), nullptr);
}

TEST(ParksAndSummitsTest, DamagedParkLinesAreSkippedWithALogLine)
{
    FakeReferenceHost host("parks-damaged-lines");
    QByteArray list = parksList();
    // The line ends are changed before the damaged lines are added, because those bring their own
    // CR LF and would end up with two CRs.
    list.replace("\n", "\r\n");
    list += "K-0100,\"Unbalanced, Park,1,291,US-VT,44.0,-72.0,FN34\r\n";
    // Far beyond the limit of 4096 characters, though otherwise a well-formed park.
    list += "K-0101,Enormous " + QByteArray(100000, 'x') + ",1,291,US-VT,44.0,-72.0,FN34\r\n";
    host.writeData("parkslist.csv.gz", ReferenceTest::gzip(list));
    QBDXCCController controller(&host);
    LogCapture log;
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadParks);

    // A damaged line costs just itself: each kind is counted and reported once, and the other
    // parks load as usual.
    EXPECT_TRUE(log.contains(QStringLiteral("loadParks:skipped 1 lines with unbalanced quotes")));
    EXPECT_TRUE(log.contains(QStringLiteral("loadParks:skipped 1 lines longer than 4096 characters")));
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0100")), nullptr);
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0101")), nullptr);
    // CR LF ends leave no CR in the grid.
    EXPECT_EQ(controller.getPark(QStringLiteral("K-0001"))->grid, QStringLiteral("FN54vh"));
    EXPECT_TRUE(controller.getPark(QStringLiteral("K-0001"))->validGeo());
}

TEST(ParksAndSummitsTest, SummitsLoadWithBadPositionsCounted)
{
    FakeReferenceHost host("summits-load");
    host.writeData("summitslist.csv.gz", ReferenceTest::gzip(summitsList(summitLines)));
    QBDXCCController controller(&host);
    FakeLog log;
    controller.setLogSnapshotSource(&log);
    EXPECT_EQ(controller.getSummit(QStringLiteral("W1/HA-001")), nullptr);
    LogCapture lines;
    // The load's queue is held until the idle flag has been read, so the
    // check does not race a load that finishes at once.
    std::atomic<bool> hold{true};
    // The blocking task goes into the same queue ahead of the load, so the load cannot start until
    // the task ends.
    controller.queue(QBDXCCController::LoaderQueue::Summits)->async([&hold] {
        while (hold)
            std::this_thread::yield();
    });
    controller.loadSummits();
    // The flag is already cleared when loadSummits returns, though its queued part has not begun.
    EXPECT_FALSE(controller.sotaAwardsIdle());
    // The hold must end before drainAll, which would otherwise wait for a task that never
    // finishes.
    hold = false;
    ReferenceTest::drainAll(controller);
    EXPECT_TRUE(controller.sotaAwardsIdle());
    // The 103 are the 100 fillers, the two real summits and the one on the pole. The 2 bad ones
    // are those beyond the limits; the rows without a latitude or with too few columns are dropped
    // without being counted as bad.
    EXPECT_TRUE(lines.hasLineStartingWith(QStringLiteral(
        "loadSummits: SOTA Summits List (Date=01/01/2024), 103 summits loaded, 2 bad summits, elapsed:")))
        << lines.lines().join(u'\n').toStdString();

    const SummitPtr rainier = controller.getSummit(QStringLiteral("w7w/kg-001"));
    ASSERT_NE(rainier, nullptr);
    // Summit names keep their comma, unlike park names, where it becomes a bar.
    EXPECT_EQ(rainier->summitName, QStringLiteral("Mount Rainier, WA"));
    EXPECT_EQ(rainier->latitude, QStringLiteral("46.8529"));
    EXPECT_EQ(rainier->longitude, QStringLiteral("-121.7603"));
    // The list has no locator, so this one is worked out from the position. Longitude -121.7603
    // plus 180 is 58.2397, which gives C, 9 and c; latitude 46.8529 plus 90 is 136.8529, which
    // gives N, 6 and u.
    EXPECT_EQ(rainier->grid, QStringLiteral("CN96cu"));
    EXPECT_TRUE(rainier->validGeo());
    EXPECT_NE(controller.getSummit(QStringLiteral("W1/HA-001")), nullptr);
    EXPECT_NE(controller.getSummit(QStringLiteral("XX/NP-001")), nullptr);
    // A bad position removes a summit altogether, whereas a park with one stays in its table.
    EXPECT_EQ(controller.getSummit(QStringLiteral("XX/BD-001")), nullptr);
    EXPECT_EQ(controller.getSummit(QStringLiteral("XX/BD-002")), nullptr);
    EXPECT_EQ(controller.getSummit(QStringLiteral("XX/NO-001")), nullptr);
    EXPECT_EQ(controller.getSummit(QStringLiteral("XX/SH-001")), nullptr);
    EXPECT_EQ(controller.getSummit(QString()), nullptr);
}

TEST(ParksAndSummitsTest, SummitCountsFromTheLog)
{
    FakeReferenceHost host("summits-counts");
    host.writeData("summitslist.csv.gz", ReferenceTest::gzip(summitsList(summitLines)));
    QBDXCCController controller(&host);
    FakeLog log;
    // The spelling of the code in the log does not matter, so this contact and the next belong to
    // one summit: two worked, one confirmed. The blank and the R received for W7W/KG-001 count as
    // worked but not as confirmed.
    log.add("w1/ha-001", "Y");
    log.add("W1/HA-001", "N");
    log.add("W7W/KG-001", "");
    log.add("W7W/KG-001", "R");
    log.add("W1/FI-100", "Y", "I");  // ignored for awards
    log.add("ZZ/ZZ-999", "Y");       // not in the list
    log.add("", "Y");
    controller.setLogSnapshotSource(&log);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSummits);

    const SummitPtr washington = controller.getSummit(QStringLiteral("W1/HA-001"));
    EXPECT_EQ(washington->worked(), 2);
    EXPECT_EQ(washington->confirmed(), 1);
    // The status is 2 for a confirmed summit, 1 for one that is worked and 0 for neither.
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("w1/ha-001")), 2);
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W7W/KG-001")), 1);
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/FI-100")), 0);
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("ZZ/ZZ-999")), 0);
    EXPECT_EQ(controller.fastSotaStatus(QString()), 0);

    // A recount takes away what the log no longer holds.
    {
        QMutexLocker guard(&log.mutex);
        // Removes the confirmed contact with w1/ha-001. The one marked N remains, so the status
        // drops from 2 to 1.
        log.contacts.removeFirst();
    }
    controller.fillInSotaStats();
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 1);
    {
        QMutexLocker guard(&log.mutex);
        log.contacts.clear();
    }
    controller.fillInSotaStats();
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 0);
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W7W/KG-001")), 0);
    // The pointer was fetched before the recounts and shows the new count, so a recount updates
    // the summits in place.
    EXPECT_EQ(washington->worked(), 0);
}

TEST(ParksAndSummitsTest, RecountStopsOnABusyOrClosedLog)
{
    FakeReferenceHost host("summits-busy");
    host.writeData("summitslist.csv.gz", ReferenceTest::gzip(summitsList(summitLines)));
    QBDXCCController controller(&host);
    {
        LogCapture lines;
        // The load ends with a recount, and with no log source set that recount reports the log as
        // not open.
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSummits);
        EXPECT_TRUE(lines.contains(QStringLiteral("QBDXCCController:fillInSotaStats:db Not Open")));
    }
    FakeLog log;
    // One confirmed contact is enough to raise the status to 2, so the 0 checked further down
    // proves that no recount got through.
    log.add("W1/HA-001", "Y");
    controller.setLogSnapshotSource(&log);

    log.busy = true;
    {
        LogCapture lines;
        controller.fillInSotaStats();
        EXPECT_TRUE(lines.contains(QStringLiteral("QBDXCCController:fillInSotaStats:db Busy")));
    }
    log.busy = false;
    log.open = false;
    {
        LogCapture lines;
        controller.fillInSotaStats();
        EXPECT_TRUE(lines.contains(QStringLiteral("QBDXCCController:fillInSotaStats:db Not Open")));
    }
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 0);
    log.open = true;
    // Clearing the flag by hand makes it look as if another pass were at work.
    controller.setSotaAwardsIdle(false);
    {
        LogCapture lines;
        controller.fillInSotaStats();
        EXPECT_TRUE(lines.contains(QStringLiteral("QBDXCCController:fillInSotaStats:sota Busy")));
    }
    controller.setSotaAwardsIdle(true);
    controller.fillInSotaStats();
    // The same contact now counts, so it was the three conditions that held the status at 0.
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 2);
}

TEST(ParksAndSummitsTest, StatusAnswersFromThePreviousCountsWhileARecountWalksTheLog)
{
    // A log whose snapshot is held back until the test lets it go, as a
    // large log keeps a recount busy for seconds.
    struct SlowLog : FakeLog
    {
        Snapshot getFullLogSnapShot() override
        {
            // Raised before the wait, so the test can tell that the recount has reached the
            // snapshot and is held there.
            entered = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return FakeLog::getFullLogSnapShot();
        }
        std::atomic<bool> entered{false};
        // Open at first, so that the load and its own recount run through without waiting.
        std::atomic<bool> release{true};
    } log;
    FakeReferenceHost host("summits-slow-recount");
    host.writeData("summitslist.csv.gz", ReferenceTest::gzip(summitsList(summitLines)));
    QBDXCCController controller(&host);
    log.add("W1/HA-001", "Y");
    controller.setLogSnapshotSource(&log);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSummits);
    ASSERT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 2);

    log.add("W7W/KG-001", "N");
    log.release = false;
    // The recount during the load has already raised this flag. Unless it is cleared before the
    // thread starts, the wait below would end too early.
    log.entered = false;
    std::thread recount([&] { controller.fillInSotaStats(); });
    while (!log.entered)
        std::this_thread::yield();
    // sota_lock is free while the log is walked: table cells get the
    // previous counts at once instead of waiting for the pass.
    const bool lockFree = controller.sota_lock().tryLock();
    // EXPECT and not ASSERT: an early return would destroy the running thread object unjoined,
    // which ends the whole program.
    EXPECT_TRUE(lockFree);
    // Unlocking is allowed only after a successful tryLock.
    if (lockFree)
        controller.sota_lock().unlock();
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 2);
    // The contact is already in the log but not yet counted, so the old 0 is still the answer.
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W7W/KG-001")), 0);
    // Must come before the join, because the recount waits for this flag.
    log.release = true;
    recount.join();
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W7W/KG-001")), 1);
    EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 2);
}

TEST(ParksAndSummitsTest, CountingStopsAfterTheRecordThatFoundTheLogBusy)
{
    struct TurningBusy : FakeLog
    {
        // Says no the first time it is asked and yes from then on. The counter is mutable because
        // the method is const.
        bool dataBaseBusy() const override { return calls++ >= 1; }
        mutable int calls = 0;
    } log;
    log.add("W1/HA-001", "Y");
    log.add("W1/HA-001", "Y");
    log.add("W1/HA-001", "Y");
    const auto counts = ParksAndSummits::countSummits(log.contacts, log);
    // The first record is counted and the log found free. The second is counted and the log found
    // busy, so the third is left out. The question is thus asked after a record has been counted,
    // not before.
    EXPECT_EQ(counts.value(QStringLiteral("W1/HA-001")).worked, 2);
}

TEST(ParksAndSummitsTest, RefusedSummitsFilesKeepTheSummitsAndStillRecount)
{
    FakeReferenceHost host("summits-refused");
    host.writeData("summitslist.csv.gz", ReferenceTest::gzip(summitsList(summitLines)));
    QBDXCCController controller(&host);
    FakeLog log;
    controller.setLogSnapshotSource(&log);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSummits);
    ASSERT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 0);
    // Added after the good load, so a status of 2 in the loop can come only from the recount that
    // follows a refused file.
    log.add("W1/HA-001", "Y");

    const QByteArray whole = ReferenceTest::gzip(summitsList(summitLines));
    struct Case
    {
        const char *name;
        QByteArray file;
        QString logLine;
    };
    // The head lines and 97 fillers make 99 lines. Cutting 10 bytes takes the 8-byte gzip trailer
    // and a little of the data, so even a nearly whole file is refused.
    const Case cases[] = {
        {"99 lines", ReferenceTest::gzip(summitsList(QByteArray(), 97)),
         QStringLiteral("loadSummits:Line End Error, lines:[99] ")},
        {"truncated gzip", whole.left(whole.size() - 10), QStringLiteral("loadSummits:gunzippedData failed")},
        {"no summit in the lines", ReferenceTest::gzip(summitsHead + QByteArray(120, '\n') + "x\n"),
         QStringLiteral("loadSummits:no summits in")},
    };
    for (const Case &c : cases) {
        host.writeData("summitslist.csv.gz", c.file);
        LogCapture lines;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSummits);
        EXPECT_TRUE(lines.contains(c.logLine)) << c.name << "\n" << lines.lines().join(u'\n').toStdString();
        // A refused list still runs through to the recount, which sets the idle flag again.
        EXPECT_TRUE(controller.sotaAwardsIdle()) << c.name;
        EXPECT_NE(controller.getSummit(QStringLiteral("W7W/KG-001")), nullptr) << c.name;
        EXPECT_EQ(controller.fastSotaStatus(QStringLiteral("W1/HA-001")), 2) << c.name;
    }

    // An empty or missing file stops before the recount; the flag stays clear.
    host.writeData("summitslist.csv.gz", QByteArray());
    {
        LogCapture lines;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSummits);
        EXPECT_TRUE(lines.contains(QStringLiteral("loadSummits error data:length:[0] error:[empty file]")));
        EXPECT_FALSE(controller.sotaAwardsIdle());
    }
    // The data path already ends in a separator, so the name is appended directly.
    QFile::remove(host.dataPath() + QStringLiteral("summitslist.csv.gz"));
    LogCapture lines;
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSummits);
    EXPECT_TRUE(lines.contains(QStringLiteral("loadSummits:summitslist.csv.gz not on disk")));
    EXPECT_FALSE(controller.sotaAwardsIdle());
    // Even after the empty and the missing file, the summits of the first load still answer.
    EXPECT_NE(controller.getSummit(QStringLiteral("W7W/KG-001")), nullptr);
}
