/*
 * Checks a ticker view: text that fits stands still, and wider text starts to move left after
 * three seconds. Text that has run out of the view starts over and rests for a while. The tests on
 * the delay run the real event loop, while the one on wrapping calls moveText() by hand and so
 * doesn't depend on timers.
 */
#include "core/widgets/QBScrollingTextView.h"

#include "platform/DispatchQueue.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>

namespace {

void runEventsFor(int milliseconds)
{
    // processEvents() may return early when nothing is pending, so it is called again until the
    // time is up.
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

const QString longText = u"CQ CQ DE K1ABC K1ABC PSE K — a ticker text far wider than its view"_qs;

} // namespace

TEST(QBScrollingTextView, StartsWithItsDefaults)
{
    QBScrollingTextView view;
    const QFont font = view.font_attributes().value(QBScrollingTextView::fontKey).value<QFont>();
    EXPECT_EQ(font.pointSizeF(), 14.0);
    EXPECT_EQ(font.family(), u"Helvetica Neue"_qs);
    EXPECT_TRUE(view.font_attributes().contains(QBScrollingTextView::foregroundColorKey));
    EXPECT_EQ(view.pause_count(), 0);

    view.setFontName(u"Sans"_qs, 9);
    EXPECT_EQ(view.font_attributes().value(QBScrollingTextView::fontKey).value<QFont>().pointSizeF(), 9.0);
}

TEST(QBScrollingTextView, FittingTextStandsStill)
{
    QBScrollingTextView view;
    view.resize(400, 24);
    view.setText(u"73"_qs);
    EXPECT_FALSE(view.isScrolling());
    EXPECT_LT(view.stringWidth(), 400.0);
    // Started by hand, even a fitting text scrolls; the width only decides whether scrolling
    // starts by itself. Emptying the text stops it.
    view.startAnimation();
    EXPECT_TRUE(view.isScrolling());
    view.setText(QString());
    EXPECT_FALSE(view.isScrolling());
}

TEST(QBScrollingTextView, WideTextScrollsAfterThreeSeconds)
{
    QBScrollingTextView view;
    view.resize(60, 24);
    view.setText(longText);
    EXPECT_FALSE(view.isScrolling());
    runEventsFor(2500);
    EXPECT_FALSE(view.isScrolling());
    EXPECT_EQ(view.point().x(), 0.0);
    // Started by now on an idle machine; a busy one may start it later.
    EXPECT_TRUE(TestWait::until([&] { return view.isScrolling() && view.point().x() < 0.0; }));
}

TEST(QBScrollingTextView, ReplacedTextCancelsTheDelayedStart)
{
    QBScrollingTextView view;
    view.resize(60, 24);
    view.setText(longText);
    view.setText(u"ok"_qs);
    // Longer than the three seconds, so a start still pending from the first text would have
    // happened by now.
    runEventsFor(3300);
    EXPECT_FALSE(view.isScrolling());
    EXPECT_EQ(view.point().x(), 0.0);
}

TEST(QBScrollingTextView, PassedTextWrapsAndRests)
{
    QBScrollingTextView view;
    view.resize(60, 24);
    view.setText(longText);
    const double width = view.stringWidth();
    EXPECT_GT(width, 60.0);
    int steps = 0;
    // The text starts at 0 and moves one pixel a step until its right edge is left of the view. A
    // width of 400.5 takes 401 steps, which is the floor plus one.
    while (view.point().x() + width >= 0.0) {
        view.moveText();
        ++steps;
    }
    EXPECT_EQ(steps, int(std::floor(width)) + 1);
    const QImage drawn = view.grab().toImage(); // drawing is where the text starts over
    EXPECT_FALSE(drawn.isNull());
    EXPECT_EQ(view.pause_count(), QBScrollingTextView::restTicks);
    const double restingAt = view.point().x();
    EXPECT_GT(restingAt, -1.0);
    // The rest is counted down by the same ticks that move the text, so exactly restTicks calls
    // change nothing and the next one moves a pixel.
    for (int tick = 0; tick < QBScrollingTextView::restTicks; ++tick)
        view.moveText();
    EXPECT_EQ(view.point().x(), restingAt);
    view.moveText();
    EXPECT_EQ(view.point().x(), restingAt - 1.0);
}
