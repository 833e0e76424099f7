/*
 * Checks the outline of an arrow from a start to an end point: seven corners, laid out along the x
 * axis and then turned and moved to the start.
 */
#include "core/widgets/ArrowPath.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

QList<QPointF> outline(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i).x, path.elementAt(i).y);
    return points;
}

// The path may hold more elements than expected, since closing it adds one; only the listed
// corners are compared.
void expectNear(const QList<QPointF> &actual, const QList<QPointF> &expected)
{
    ASSERT_GE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-5) << "point " << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-5) << "point " << i;
    }
}

} // namespace

TEST(ArrowPath, OutlineAlongX)
{
    const QPainterPath path = bezierPathWithArrowFromPoint({0, 0}, {10, 0}, 2, 6, 4);
    // The width of 2 gives y = ±1 for the shaft, 6 gives ±3 for the head, and the head of length 4
    // starts at 10 - 4 = 6.
    expectNear(outline(path), {{0, 1}, {6, 1}, {6, 3}, {10, 0}, {6, -3}, {6, -1}, {0, -1}});
    // Closed: the last element returns to the first point.
    EXPECT_EQ(path.elementAt(path.elementCount() - 1).x, 0);
    EXPECT_EQ(path.elementAt(path.elementCount() - 1).y, 1);
}

TEST(ArrowPath, TurnedAndMovedToTheStart)
{
    const QPainterPath path = bezierPathWithArrowFromPoint({5, 5}, {5, 15}, 2, 6, 4);
    // A quarter turn takes (x, y) to (5 - y, 5 + x), so (6, 3) becomes (2, 11).
    expectNear(outline(path), {{4, 5}, {4, 11}, {2, 11}, {5, 15}, {8, 11}, {6, 11}, {6, 5}});
}

TEST(ArrowPath, ZeroLengthGivesNoNaN)
{
    // Start and end coincide, so a direction found by dividing by the length would be 0 / 0.
    const QPainterPath path = bezierPathWithArrowFromPoint({3, 3}, {3, 3}, 2, 6, 4);
    for (const QPointF &point : outline(path)) {
        EXPECT_FALSE(std::isnan(point.x()));
        EXPECT_FALSE(std::isnan(point.y()));
    }
}
