// LoTW activity, eQSL AG, SKCC and CWops membership: file formats, the
// one-year LoTW window, base-call fallbacks, and damaged reloads. The LoTW
// and AG lists are the real published lists shipped by cqrlog-data.

#include "reference/QBDXCCController.h"

#include "platform/Clock.h"
#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/LogCapture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The trailing slash is needed because readPublishedList appends the bare file name directly.
const QString cqrlogFiles = QStringLiteral("/usr/share/cqrlog/ctyfiles/");

// A file that cannot be opened records a failure but does not stop the test, since EXPECT_TRUE
// carries on and an empty array is returned. The callers therefore follow up with an ASSERT on the
// content before they build on it.
QByteArray readPublishedList(const char *name)
{
    QFile file(cqrlogFiles + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name << " (package cqrlog-data)";
    return file.readAll();
}

// With this load time the one-year window begins at 2023-06-15 12:00:00 UTC, and that very second
// is already outside it.
const QDateTime loadTime(QDate(2024, 6, 15), QTime(12, 0, 0), Qt::UTC);

} // namespace

TEST(MembershipListsTest, LotwOneYearWindow)
{
    FakeReferenceHost host("lotw-window");
    // Each line tries one rule of the format. A fourth field does no harm (DL1ABC), while a
    // missing time, a day that does not exist and a two-digit year each cost the line its place.
    host.writeData("lotw-user-activity.csv", "// call,date,time\n"
                                             "K1OLD,2023-06-15,12:00:00\n"
                                             "K1NEW,2023-06-15,12:00:01\n"
                                             "k1low,2024-06-01,00:00:00\n"
                                             "DL1ABC,2024-01-01,08:00:00,extra\n"
                                             "W1ABC,2024-01-01\n"
                                             "W2ABC,2024-02-30,00:00:00\n"
                                             "W3ABC,24-01-01,00:00:00\n"
                                             "VK2-ABC,2024-01-01,00:00:00\n");
    // The clock is not handed to the controller, so constructing it has to be enough to put
    // loadTime in force. It must therefore exist before the load runs.
    ManualClock clock(loadTime);
    QBDXCCController controller(&host);
    // A lookup before the first load answers false instead of failing.
    EXPECT_FALSE(controller.doesLotw(QStringLiteral("DL1ABC")));
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadLotw);

    struct Case
    {
        const char *call;
        bool expected;
    };
    // The lookup text is folded to upper case but the file's text is not. "k1new" is therefore
    // found as K1NEW, while "K1LOW" and "k1low" both look for K1LOW and miss the k1low that the
    // file wrote.
    const Case cases[] = {
        {"K1OLD", false},     // exactly one year before the load: out
        {"K1NEW", true},      // a second later: in
        {"k1new", true},
        {"K1LOW", false},     // written in lower case by the file: never matches
        {"k1low", false},
        {"DL1ABC", true},
        {"DL1ABC/P", true},   // base call
        {"EA8/DL1ABC", true},
        {"W1ABC", false},     // too few fields
        {"W2ABC", false},     // no such date
        {"W3ABC", false},
        {"VK2-ABC", true},
        {"VK2-DL1ABC", false}, // a dash is not a slash: no base-call retry
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(controller.doesLotw(QString::fromLatin1(c.call)), c.expected) << c.call;

    // The window is fixed at load time, not at lookup time.
    clock.set(loadTime.addYears(2));
    // The upload of K1NEW is now one second short of three years old, so a window measured at
    // lookup time would refuse it.
    EXPECT_TRUE(controller.doesLotw(QStringLiteral("K1NEW")));
}

TEST(MembershipListsTest, LotwFromThePublishedUserList)
{
    // lotw1.txt holds the calls only; their upload dates are made up here.
    const QList<QByteArray> calls = readPublishedList("lotw1.txt").split('\n');
    // Splitting an empty array gives one empty element, so a missing package ends the test here
    // with a size of 1.
    ASSERT_GT(calls.size(), 100000);
    QByteArray activity;
    // Counts the calls that are written, not the lines read, because blank lines are skipped
    // before the increment. Its parity picks the year: index 0 gets 2020, index 1 gets 2024.
    int index = 0;
    for (QByteArray call : calls) {
        // Takes off any CR left by the split at LF, which would otherwise stand between the call
        // and its comma.
        call = call.trimmed();
        if (call.isEmpty())
            continue;
        // Every other station uploaded within the year; CR LF ends as a
        // Windows download has them.
        activity += call + (index++ % 2 ? ",2024-01-01,10:00:00\r\n" : ",2020-01-01,10:00:00\r\n");
    }
    FakeReferenceHost host("lotw-published");
    host.writeData("lotw-user-activity.csv", activity);
    ManualClock clock(loadTime);
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadLotw);

    EXPECT_FALSE(controller.doesLotw(QStringLiteral("1A0C")));  // first, "2020"
    EXPECT_TRUE(controller.doesLotw(QStringLiteral("1A0KM")));  // second, "2024"
    EXPECT_TRUE(controller.doesLotw(QStringLiteral("1a0km")));
    // Half the count, rounded down, is the number of odd indexes: five calls would give indexes 1
    // and 3, so 2. The sizes agree only if no 2024 call is refused or occurs twice.
    EXPECT_EQ(controller.membershipLists().lotwSet()->size(), index / 2);
}

// The order of the loads matters: first no file, then a good one so that there are users to keep,
// then the damaged ones, and last a sound list without a recent upload.
TEST(MembershipListsTest, LotwDamagedReloadKeepsTheUsers)
{
    FakeReferenceHost host("lotw-damaged");
    ManualClock clock(loadTime);
    QBDXCCController controller(&host);
    {
        // The block ends this capture before the good load, so the message checked here belongs to
        // the missing file.
        LogCapture log;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadLotw);
        EXPECT_TRUE(log.contains(QStringLiteral("loadLotw:lotw-user-activity file not found")));
    }
    host.writeData("lotw-user-activity.csv", "K1ABC,2024-01-01,00:00:00\n");
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadLotw);
    // The loop below proves something only if K1ABC is present beforehand, hence ASSERT.
    ASSERT_TRUE(controller.doesLotw(QStringLiteral("K1ABC")));

    // An empty file, a web page in place of the list, and a record cut off inside its date. The
    // last one ends in the byte 0xFF, which never occurs in valid UTF-8.
    const QByteArray damages[] = {QByteArray(), QByteArray("<html>busy</html>\n"), QByteArray("K1XYZ,2024-01-\xff")};
    for (const QByteArray &damage : damages) {
        host.writeData("lotw-user-activity.csv", damage);
        LogCapture log;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadLotw);
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadLotw:"))) << damage.toStdString();
        EXPECT_TRUE(controller.doesLotw(QStringLiteral("K1ABC"))) << damage.toStdString();
    }
    // A list whose stations all went quiet is a list, and empties the set.
    host.writeData("lotw-user-activity.csv", "K1ABC,2020-01-01,00:00:00\n");
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadLotw);
    EXPECT_FALSE(controller.doesLotw(QStringLiteral("K1ABC")));
}

TEST(MembershipListsTest, EqslAgPublishedListWithEachLineEnd)
{
    const QByteArray published = readPublishedList("eqsl.txt");
    ASSERT_TRUE(published.startsWith("List of AG members"));
    // Without CR LF in the source the two replacements below would change nothing, and the loop
    // would test the same bytes three times.
    ASSERT_TRUE(published.contains("\r\n"));
    QByteArray crOnly = published;
    crOnly.replace("\r\n", "\r");
    QByteArray lfOnly = published;
    lfOnly.replace("\r\n", "\n");

    // Host and controller are built anew for each variant, so members loaded from one line end
    // cannot satisfy the checks for the next.
    for (const QByteArray &list : {published, crOnly, lfOnly}) {
        FakeReferenceHost host("eqsl-published");
        host.writeData("AGMemberList.dat", list);
        QBDXCCController controller(&host);
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadeQSL_AG);
        EXPECT_GT(controller.membershipLists().eqslAGSet()->size(), 100000);
        EXPECT_TRUE(controller.isEqslAg(QStringLiteral("108FB010")));
        EXPECT_TRUE(controller.isEqslAg(QStringLiteral("12at096")));
        EXPECT_TRUE(controller.isEqslAg(QStringLiteral("12AT096/P")));
        // The header wording is given in upper case because members are matched that way; a header
        // stored as a member would be found under this text.
        EXPECT_FALSE(controller.isEqslAg(QStringLiteral("LIST OF AG MEMBERS AS OF 20-OCT-2019 17:00 UTC")));
        // Cutting CR LF at both characters, or cutting after the final line end, yields empty
        // pieces, and none of them may become a member.
        EXPECT_FALSE(controller.membershipLists().eqslAGSet()->contains(QString()));
    }
}

TEST(MembershipListsTest, EqslAgFirstLineIsNeverAMember)
{
    FakeReferenceHost host("eqsl-header");
    // The first line looks like a proper call on purpose: it is dropped for its position, not for
    // its content. Of the rest, the comment and the empty line are passed over, which leaves
    // k1abc, W1ABC and DL1ABC.
    host.writeData("AGMemberList.dat", "K1HEAD\rk1abc\rW1ABC\r// comment\r\rDL1ABC\r");
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadeQSL_AG);
    EXPECT_FALSE(controller.isEqslAg(QStringLiteral("K1HEAD")));
    EXPECT_TRUE(controller.isEqslAg(QStringLiteral("K1ABC")));
    EXPECT_TRUE(controller.isEqslAg(QStringLiteral("DL1ABC")));
    EXPECT_EQ(controller.membershipLists().eqslAGSet()->size(), 3);

    // Damaged reloads keep the members.
    for (const QByteArray &damage : {QByteArray(), QByteArray("Header only\n")}) {
        // A file with nothing after its first line has no members left once that line is dropped,
        // so it is refused just as the empty file is.
        host.writeData("AGMemberList.dat", damage);
        LogCapture log;
        ReferenceTest::loadAndWait(controller, &QBDXCCController::loadeQSL_AG);
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadeQSL_AG:")));
        EXPECT_TRUE(controller.isEqslAg(QStringLiteral("K1ABC")));
    }
}

TEST(MembershipListsTest, SkccRecordsAndLookups)
{
    FakeReferenceHost host("skcc");
    // Five fields are the least a record may have, so TOO with three is refused. The sixth and
    // seventh are optional, and an eighth is ignored. The other calls of K1ABC are padded with
    // spaces and a tab to show that they are trimmed.
    host.writeData("skcc.dat", "skccnr|call|name|spc|dxcode|othercalls|date\n"
                               "1|w1aw|Hiram|CT|291\n"
                               "2|K1ABC|Ann|MA|291|KA1XYZ, WB1OLD ,\t N1NEW|20100101\r\n"
                               "3|DL1ABC|Hans|DL|230|DL2ABC\n"
                               "4|TOO|short\n"
                               "5|K2ABC|Bob|NY|291|KA2OLD|20120101|extra\n");
    QBDXCCController controller(&host);
    EXPECT_EQ(controller.getSkcc(QStringLiteral("W1AW")), nullptr);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSkccs);

    const SkccPtr hiram = controller.getSkcc(QStringLiteral("W1AW"));
    ASSERT_NE(hiram, nullptr);
    EXPECT_EQ(hiram->skccnr, QStringLiteral("1"));
    EXPECT_EQ(hiram->name, QStringLiteral("Hiram"));
    // A field the line does not have stays without a value instead of becoming empty text. Hiram's
    // five fields give neither other calls nor a date; Hans's six give the other calls alone.
    EXPECT_FALSE(hiram->ccnr.has_value());
    EXPECT_FALSE(hiram->mbrdate.has_value());
    const SkccPtr hans = controller.getSkcc(QStringLiteral("dl1abc"));
    ASSERT_NE(hans, nullptr);
    EXPECT_EQ(hans->ccnr, QStringLiteral("DL2ABC"));
    EXPECT_FALSE(hans->mbrdate.has_value());
    const SkccPtr ann = controller.getSkcc(QStringLiteral("K1ABC"));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->mbrdate, QStringLiteral("20100101"));

    // Comparing the pointers shows that an old call leads to the member's own record and not to a
    // copy of it.
    EXPECT_EQ(controller.getSkcc(QStringLiteral("WB1OLD")), ann);
    EXPECT_EQ(controller.getSkcc(QStringLiteral("n1new")), ann);
    EXPECT_EQ(controller.getSkcc(QStringLiteral("W1AW/P")), hiram);
    // The base-call retry covers the other calls too: KA1XYZ/M falls back to KA1XYZ, which belongs
    // to K1ABC.
    EXPECT_EQ(controller.getSkcc(QStringLiteral("KA1XYZ/M")), ann);
    EXPECT_EQ(controller.getSkcc(QStringLiteral("K2ABC"))->mbrdate, QStringLiteral("20120101"));
    EXPECT_EQ(controller.getSkcc(QStringLiteral("TOO")), nullptr);
    EXPECT_EQ(controller.getSkcc(QString()), nullptr);

    host.writeData("skcc.dat", "skccnr|call|name|spc\n");
    LogCapture log;
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSkccs);
    EXPECT_TRUE(log.contains(QStringLiteral("QBDXCCController:loadSkccs:no members")));
    // The same pointer as before the refused load: the old records stay in place and are not
    // rebuilt.
    EXPECT_EQ(controller.getSkcc(QStringLiteral("W1AW")), hiram);
}

TEST(MembershipListsTest, SkccShippedCopyIsTheFallback)
{
    FakeReferenceHost host("skcc-shipped");
    // Nothing is written to the data folder, so the load has to turn to the shipped copy. The
    // record stands on the first line and still counts, unlike in the AG and CWops lists.
    host.writeShipped("skcc.dat", "1|W1AW|Hiram|CT|291\n");
    QBDXCCController controller(&host);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadSkccs);
    EXPECT_NE(controller.getSkcc(QStringLiteral("W1AW")), nullptr);
}

TEST(MembershipListsTest, CwopsMembers)
{
    FakeReferenceHost host("cwops");
    // K1HEAD is lost because the first line is skipped whatever it holds. Lines without a call or
    // without a number are refused, and a third field is ignored.
    host.writeData("CWops.dat", "K1HEAD,9\n"
                                "w1aw,1\r\n"
                                "K1ABC,abc\n"
                                ",5\n"
                                "K2ABC,\n"
                                "DL1ABC,2345,Hans\n");
    QBDXCCController controller(&host);
    EXPECT_EQ(controller.getCWop(QStringLiteral("W1AW")), MembershipLists::notFound);
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCWops);

    EXPECT_EQ(controller.getCWop(QStringLiteral("K1HEAD")), MembershipLists::notFound);
    EXPECT_EQ(controller.getCWop(QStringLiteral("w1aw")), 1u);
    // A number that is not numeric keeps the member with the value 0, so callers must compare with
    // notFound and not treat 0 as absent.
    EXPECT_EQ(controller.getCWop(QStringLiteral("K1ABC")), 0u);
    EXPECT_EQ(controller.getCWop(QStringLiteral("K2ABC")), MembershipLists::notFound);
    EXPECT_EQ(controller.getCWop(QStringLiteral("DL1ABC")), 2345u);
    // CWops has no base-call retry, in contrast to the LoTW, AG and SKCC lookups.
    EXPECT_EQ(controller.getCWop(QStringLiteral("DL1ABC/P")), MembershipLists::notFound);
    EXPECT_EQ(controller.getCWop(QString()), MembershipLists::notFound);
    // The marker is the largest signed 64-bit value, 9223372036854775807, held in an unsigned
    // type, so it survives a conversion to qint64.
    EXPECT_EQ(MembershipLists::notFound, quint64(std::numeric_limits<qint64>::max()));

    LogCapture log;
    host.writeData("CWops.dat", "");
    ReferenceTest::loadAndWait(controller, &QBDXCCController::loadCWops);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadCWops:file error:[")));
    EXPECT_EQ(controller.getCWop(QStringLiteral("DL1ABC")), 2345u);
}
