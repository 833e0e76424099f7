#include "log/store/QSORecordOrder.h"
#include "log/store/QSOSortDescriptor.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A small log whose keys repeat, so that every sort has ties to break and
// the later keys and the list's own order decide.
QSOList recordOrderLog()
{
    QRandomGenerator random(17);
    const QStringList calls{QStringLiteral("K1ABC"), QStringLiteral("W2XYZ"), QStringLiteral("k1abc"), QString(),
                            QStringLiteral("DL1AA")};
    QSOList log;
    for (int index = 0; index < 400; ++index) {
        QSOObject qso;
        qso.setCall(calls.at(int(random.bounded(calls.size()))));
        qso.setMode(index % 3 == 0 ? QStringLiteral("CW") : QStringLiteral("SSB"));
        if (index % 7 != 0)
            qso.setQso_start(QDateTime::fromMSecsSinceEpoch(qint64(random.bounded(5)) * 60000, Qt::UTC));
        qso.setPower(index % 11 == 0 ? std::numeric_limits<double>::quiet_NaN() : double(random.bounded(4)));
        qso.setDxcc_id(int(random.bounded(3)));
        qso.setComments(QString::number(index)); // the list's own order, to check stability
        log.append(makeQSORecord(std::move(qso)));
    }
    return log;
}

QStringList orderOf(const QSOList &log)
{
    QStringList order;
    for (const QSORecord &qso : log)
        order.append(qso->comments());
    return order;
}

TEST(QSORecordOrder, SortingTheListAgreesWithAStableSortOnTheComparator)
{
    const QList<QList<QSOSortDescriptor>> cases{
        {QSOSortDescriptor(QStringLiteral("call"), true)},
        {QSOSortDescriptor(QStringLiteral("call"), false), QSOSortDescriptor(QStringLiteral("qso_start"), true)},
        {QSOSortDescriptor(QStringLiteral("qso_start"), false), QSOSortDescriptor(QStringLiteral("mode"), true)},
        {QSOSortDescriptor(QStringLiteral("power"), true), QSOSortDescriptor(QStringLiteral("dxcc_id"), false)},
        {QSOSortDescriptor(QStringLiteral("dxcc_id"), true), QSOSortDescriptor(QStringLiteral("unknown"), true),
         QSOSortDescriptor(QStringLiteral("call"), true)},
    };
    for (const QList<QSOSortDescriptor> &descriptors : cases) {
        const QSORecordOrder order = QSOSortDescriptor::lessThan(descriptors);
        QSOList expected = recordOrderLog();
        std::stable_sort(expected.begin(), expected.end(),
                         [&order](const QSORecord &a, const QSORecord &b) { return order(*a, *b); });
        QSOList sorted = recordOrderLog();
        order.sort(sorted);
        EXPECT_EQ(orderOf(sorted), orderOf(expected)) << descriptors.first().key().toStdString();
    }
}

TEST(QSORecordOrder, AbsentDatesAndNotANumberComeFirstAndTextsKeepTheirCase)
{
    QSOObject dated;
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
    EXPECT_FALSE(byPower(unmeasured, unmeasured));

    QSOObject upper;
    upper.setCall(QStringLiteral("K1ABC"));
    QSOObject lower;
    lower.setCall(QStringLiteral("k1abc"));
    EXPECT_TRUE(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("call"), true)})(upper, lower));

    EXPECT_FALSE(QSOSortDescriptor::lessThan({QSOSortDescriptor(QStringLiteral("nothing"), true)}));
}

} // namespace
