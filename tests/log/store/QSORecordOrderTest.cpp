/*
 * Checks that the log's own sort gives exactly the order a standard stable sort gives with the
 * same comparator. Sort descriptors are turned into a QSORecordOrder, which serves both as the
 * comparator and as the sorter, and the two results are compared contact by contact. Each contact
 * carries its starting position in a field that is not sorted on, so a broken tie shows up as a
 * difference. The logs come from seeded random numbers and are the same on every run.
 */
#include "log/store/QSORecordOrder.h"
#include "log/store/QSOSortDescriptor.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Texts that share their first units, differ only in length, hold a zero
// unit or are empty; the second set adds texts beyond one byte a unit.
const QStringList byteCalls{QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("k1abc"), QString(),
                            QStringLiteral("DL1AA"), QStringLiteral("K1ABCDEFGH"), QStringLiteral("K1ABCDEFGA"),
                            QStringLiteral("K1ABCDEF"), QStringLiteral("K1ABCDE"), QStringLiteral("K1") + QChar(0),
                            QStringLiteral("K1"), QString::fromUtf16(u"\u00D6Z\u00E9")};
// Adds units above one byte. K1AB followed by a wide unit and K1AB followed by a one-byte unit
// differ only in the fifth place, and the last text holds the largest unit there is.
const QStringList wideCalls = byteCalls + QStringList{QString::fromUtf16(u"\u4E2D\u6587"), QString::fromUtf16(u"K1AB\u4E2D"),
                                                       QString::fromUtf16(u"K1AB\u00D6"), QString::fromUtf16(u"\uFFFF")};

// A small log whose keys repeat, so that every sort has ties to break and
// the later keys and the list's own order decide.
QSOList recordOrderLog(const QStringList &calls)
{
    // The fixed seed matters: the tests build the expected and the sorted log in separate calls
    // and need the same contacts in both.
    QRandomGenerator random(17);
    // Zero and minus zero have different bits but compare equal, so they must count as a tie. The
    // infinities are the ends of the range below and above every other number.
    const double powers[] = {0.0, -0.0, -2.5, 3.0, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    QSOList log;
    for (int index = 0; index < 400; ++index) {
        QSOObject qso;
        qso.setCall(calls.at(int(random.bounded(calls.size()))));
        qso.setMode(index % 3 == 0 ? QStringLiteral("CW") : QStringLiteral("SSB"));
        // Every seventh contact has no start. The others fall on one of five minutes from -2 to 2
        // around the epoch, so times before 1970 are sorted too.
        if (index % 7 != 0)
            qso.setQso_start(QDateTime::fromMSecsSinceEpoch((qint64(random.bounded(5)) - 2) * 60000, Qt::UTC));
        qso.setPower(index % 11 == 0 ? std::numeric_limits<double>::quiet_NaN() : powers[random.bounded(6)]);
        qso.setDxcc_id(int(random.bounded(3)));
        qso.setComments(QString::number(index)); // the list's own order, to check stability
        log.append(makeQSORecord(std::move(qso)));
    }
    return log;
}

// Reads the starting positions back in the present order of the list, which makes two orders easy
// to compare.
QStringList orderOf(const QSOList &log)
{
    QStringList order;
    for (const QSORecord &qso : log)
        order.append(qso->comments());
    return order;
}

TEST(QSORecordOrder, SortingTheListAgreesWithAStableSortOnTheComparator)
{
    // Covers text, date, number and integer keys, both directions, and second keys that break
    // ties. One case puts an unknown key between two known ones, where the sort and the comparator
    // still have to agree.
    const QList<QList<QSOSortDescriptor>> cases{
        {QSOSortDescriptor(QStringLiteral("call"), true)},
        {QSOSortDescriptor(QStringLiteral("call"), false)},
        {QSOSortDescriptor(QStringLiteral("call"), false), QSOSortDescriptor(QStringLiteral("qso_start"), true)},
        {QSOSortDescriptor(QStringLiteral("qso_start"), true)},
        {QSOSortDescriptor(QStringLiteral("power"), false)},
        {QSOSortDescriptor(QStringLiteral("qso_start"), false), QSOSortDescriptor(QStringLiteral("mode"), true)},
        {QSOSortDescriptor(QStringLiteral("power"), true), QSOSortDescriptor(QStringLiteral("dxcc_id"), false)},
        {QSOSortDescriptor(QStringLiteral("dxcc_id"), true), QSOSortDescriptor(QStringLiteral("unknown"), true),
         QSOSortDescriptor(QStringLiteral("call"), true)},
    };
    for (const QStringList &calls : {byteCalls, wideCalls}) {
        for (const QList<QSOSortDescriptor> &descriptors : cases) {
            const QSORecordOrder order = QSOSortDescriptor::lessThan(descriptors);
            QSOList expected = recordOrderLog(calls);
            std::stable_sort(expected.begin(), expected.end(),
                             [&order](const QSORecord &a, const QSORecord &b) { return order(*a, *b); });
            QSOList sorted = recordOrderLog(calls);
            order.sort(sorted);
            EXPECT_EQ(orderOf(sorted), orderOf(expected))
                << descriptors.first().key().toStdString() << " over " << calls.size() << " calls";
        }
    }
}

// Lists share their data until one is changed. Sorting one of them must leave the order of the
// other alone.
TEST(QSORecordOrder, ASharedListIsSortedIntoACopyOfItsOwn)
{
    const QSORecordOrder order = QSOSortDescriptor::lessThan(
        {QSOSortDescriptor(QStringLiteral("call"), true), QSOSortDescriptor(QStringLiteral("qso_start"), false)});
    QSOList log = recordOrderLog(byteCalls);
    const QSOList other = log;
    const QStringList otherOrder = orderOf(other);
    QSOList expected = recordOrderLog(byteCalls);
    std::stable_sort(expected.begin(), expected.end(),
                     [&order](const QSORecord &a, const QSORecord &b) { return order(*a, *b); });
    order.sort(log);
    EXPECT_EQ(orderOf(log), orderOf(expected));
    EXPECT_EQ(orderOf(other), otherOrder);
    // Two owners are right: log and other hold the same contacts, while expected was built apart
    // with its own. Any other count would mean a reference lost or left over by the sort.
    for (const QSORecord &qso : other)
        EXPECT_EQ(qso.use_count(), 2) << "each contact is held once by each list";
}

// Logs big enough for the sort's tables to take huge pages, one after the
// other with a small one between, so that the tables' memory kept from one
// sort is used again by the next ones.
TEST(QSORecordOrder, BigAndSmallLogsInTurnSortAsAStableSortWould)
{
    const QSORecordOrder order = QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("dxcc_id"), false)});
    QRandomGenerator random(5);
    for (const int size : {70000, 300, 90000, 70000}) {
        QSOList log;
        log.reserve(size);
        for (int index = 0; index < size; ++index) {
            QSOObject qso;
            // A thousand values over 70000 contacts leave about 70 contacts to each, so the result
            // rests heavily on ties keeping their order.
            qso.setDxcc_id(int(random.bounded(1000)));
            qso.setStx_numeric(index);
            log.append(makeQSORecord(std::move(qso)));
        }
        QSOList expected = log;
        std::stable_sort(expected.begin(), expected.end(),
                         [&order](const QSORecord &a, const QSORecord &b) { return order(*a, *b); });
        order.sort(log);
        ASSERT_EQ(log.size(), expected.size());
        // Stops at the first row that differs, so a failure does not print thousands of lines.
        for (qsizetype row = 0; row < log.size(); ++row)
            ASSERT_EQ(log.at(row)->stx_numeric(), expected.at(row)->stx_numeric()) << size << " contacts, row " << row;
    }
}

TEST(QSORecordOrder, AbsentDatesAndNotANumberComeFirstAndTextsKeepTheirCase)
{
    QSOObject dated;
    // Set to the epoch itself: if an absent date were read as zero, the two would tie and the
    // comparison below would be false.
    dated.setQso_start(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    const QSOObject undated;
    EXPECT_TRUE(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("qso_start"), true)})(undated, dated));

    QSOObject measured;
    measured.setPower(-1000);
    QSOObject unmeasured;
    unmeasured.setPower(std::numeric_limits<double>::quiet_NaN());
    const QSORecordOrder byPower = QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("power"), true)});
    EXPECT_TRUE(byPower(unmeasured, measured));
    EXPECT_FALSE(byPower(measured, unmeasured));
    // A contact must never come before itself, not even with a power that is unequal to itself; a
    // sort relies on this.
    EXPECT_FALSE(byPower(unmeasured, unmeasured));

    QSOObject upper;
    upper.setCall(QStringLiteral("K1ABC"));
    QSOObject lower;
    lower.setCall(QStringLiteral("k1abc"));
    // Upper case comes first because K has a lower code than k; the texts are compared as they
    // stand.
    EXPECT_TRUE(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("call"), true)})(upper, lower));

    // With no known key at all there is nothing to sort by, and the order tests as false, so a
    // caller can check it before use.
    EXPECT_FALSE(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("nothing"), true)}));
}

} // namespace
