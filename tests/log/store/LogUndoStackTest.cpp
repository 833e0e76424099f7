/*
 * Tests two separate helpers of the log: the undo stack, driven by actions that register their own
 * reversal, and the duplicate finder, run over small in-memory logs. The finder reads rows through
 * a callback, so a vector stands in for the log and the results are row indexes into it.
 */
#include "log/store/DuplicateFinder.h"
#include "log/store/LogUndoStack.h"
#include "records/QSOObject.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

TEST(LogUndoStackTest, UndoRegistersRedoAndRedoRegistersUndoAgain)
{
    LogUndoStack stack;
    QStringList ran;
    // A std::function rather than auto, because the body names toggle itself to register it again.
    std::function<void()> toggle = [&] {
        ran.append(QStringLiteral("toggle"));
        stack.registerUndo(QStringLiteral("Delete K1ABC"), toggle);
    };
    stack.registerUndo(QStringLiteral("Delete K1ABC"), toggle);
    stack.registerUndo(QStringLiteral("Delete W2XYZ"), [] {});
    EXPECT_EQ(stack.undoActionNames(), QStringList({QStringLiteral("Delete W2XYZ"), QStringLiteral("Delete K1ABC")}));

    // The first undo runs the empty W2XYZ action, which registers nothing and so leaves no redo.
    // The second runs toggle, whose registration during an undo lands on the redo side.
    ASSERT_TRUE(stack.undo());
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(ran.size(), 1);
    EXPECT_EQ(stack.undoCount(), 0);
    EXPECT_EQ(stack.redoActionNames(), QStringList({QStringLiteral("Delete K1ABC")}));

    // During a redo the same registration goes back to the undo side, so the counts swap with each
    // step. By the end toggle has run three times: undo, redo, undo.
    ASSERT_TRUE(stack.redo());
    EXPECT_EQ(stack.undoCount(), 1);
    EXPECT_EQ(stack.redoCount(), 0);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(stack.redoCount(), 1);

    // A new edit forgets what could be redone.
    stack.registerUndo(QStringLiteral("Delete N3Q"), [] {});
    EXPECT_FALSE(stack.canRedo());
    EXPECT_FALSE(stack.redo());
    EXPECT_EQ(ran.size(), 3);
}

namespace {

QSOObject contact(const QString &call, qint64 startSecs, double megahertz = 14.025)
{
    QSOObject qso;
    qso.setCall(call);
    qso.setQso_start(QDateTime::fromSecsSinceEpoch(1700000000 + startSecs, Qt::UTC));
    qso.setRx_frequency(megahertz);
    return qso;
}

// The accessor spells out its reference return type, since a lambda would otherwise copy each
// contact it returns.
QList<qsizetype> duplicatesOf(const std::vector<QSOObject> &log, const DuplicateFinder::StopRequested &stop = {})
{
    return DuplicateFinder::duplicateRows(
        qsizetype(log.size()), [&log](qsizetype row) -> const QSOObject & { return log.at(size_t(row)); }, stop);
}

} // namespace

TEST(DuplicateFinderTest, LaterCopiesWithinTheSameTimeAndWindowAreFound)
{
    std::vector<QSOObject> log;
    log.push_back(contact(QStringLiteral("K1ABC"), 0));
    log.push_back(contact(QStringLiteral("k1abc"), 10));
    log.push_back(contact(QStringLiteral("K1ABC"), 20));
    log.push_back(contact(QStringLiteral("K1ABC"), 20, 7.025)); // other band: not equal
    log.push_back(contact(QStringLiteral("W2XYZ"), 600));
    // The first contact of a group is kept and not listed. Row 1 matches it despite its lower case
    // and 10 seconds' difference, row 2 at 20 seconds.
    EXPECT_EQ(duplicatesOf(log), QList<qsizetype>({1, 2}));
}

TEST(DuplicateFinderTest, ScanReachesFiftyRowsOnAndStopsAtAnotherTime)
{
    // Fillers take rows 1 to gap - 1, so the copy sits at row 50 or 51. They share its time but
    // not its call, so only the distance can end the scan.
    for (const auto &[gap, found] : {std::pair{50, true}, std::pair{51, false}}) {
        std::vector<QSOObject> log;
        log.push_back(contact(QStringLiteral("K1ABC"), 0));
        for (int filler = 1; filler < gap; ++filler)
            log.push_back(contact(QStringLiteral("F%1").arg(filler), 0));
        log.push_back(contact(QStringLiteral("K1ABC"), 0));
        EXPECT_EQ(duplicatesOf(log).size(), found ? 1 : 0) << "gap " << gap;
    }
    // Row 2 equals row 0, yet the contact 300 seconds away between them ends the scan from row 0
    // before it gets there.
    std::vector<QSOObject> split;
    split.push_back(contact(QStringLiteral("K1ABC"), 0));
    split.push_back(contact(QStringLiteral("W2XYZ"), 300));
    split.push_back(contact(QStringLiteral("K1ABC"), 0));
    EXPECT_TRUE(duplicatesOf(split).isEmpty());
}

TEST(DuplicateFinderTest, StopEndsTheWalkAfterTheCurrentRecord)
{
    std::vector<QSOObject> log;
    for (int copy = 0; copy < 4; ++copy)
        log.push_back(contact(QStringLiteral("K1ABC"), 0));
    log.push_back(contact(QStringLiteral("W2XYZ"), 900));
    log.push_back(contact(QStringLiteral("W2XYZ"), 900));
    // The callback says stop only on its first call. A walk that went on would ask again, raising
    // the count and adding row 5 to the result.
    int asked = 0;
    // Stopped at the first record: its own copies are still found, the later pair is not.
    EXPECT_EQ(duplicatesOf(log, [&asked] { return ++asked == 1; }), QList<qsizetype>({1, 2, 3}));
    EXPECT_EQ(asked, 1);
}
