// The GUI event filter's Alt flag, which lookups on other threads read.

#include "app/WindowEventFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

// Sends events through a real widget, since the filter sees only what is delivered to an object it
// is installed on. The steps share one flag, so their order matters.
TEST(WindowEventFilterAltKey, FollowsTheAltKeyAndTheModifiersOfInputEvents)
{
    WindowEventFilter filter([] { return false; });
    QWidget widget;
    widget.installEventFilter(&filter);
    const auto send = [&](QEvent &event) { QCoreApplication::sendEvent(&widget, &event); };

    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    send(altDown);
    EXPECT_TRUE(filter.altKeyDown());
    // The release still carries the Alt modifier, so for the Alt key itself the event type must
    // decide.
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    send(altUp);
    EXPECT_FALSE(filter.altKeyDown());
    QKeyEvent letterWithAlt(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier);
    send(letterWithAlt);
    EXPECT_TRUE(filter.altKeyDown());
    // A click without modifiers clears a flag left set by the letter.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    send(click);
    EXPECT_FALSE(filter.altKeyDown());
}
