/*
 * Checks the compass geometry, texts and mouse handling without showing a window. Events are sent
 * straight to the view, time moves only when a test advances the manual clock, and clicks arrive
 * in beams through the delegate. The expected numbers follow from the 100 x 60 size, which puts
 * the centre at (50, 30).
 */
#include "rotor/QBCompassView.h"

#include "platform/Clock.h"
#include "tests/support/TestWait.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A 100 x 60 compass that is never shown, its delegate recorded.
struct CompassViewFixture
{
    CompassViewFixture()
    {
        view.resize(100, 60);
        QBCompassView::Delegate delegate;
        delegate.distanceString = [](double kilometres) { return QStringLiteral("%1 km").arg(kilometres); };
        delegate.compassBeam = [this](double bearing) { beams.push_back(bearing); };
        view.setDelegate(delegate);
    }
    void send(QEvent::Type type, QPointF at = {})
    {
        // Entering needs its own event class with positions, while leaving is a plain event, so
        // neither can go through the mouse event below.
        if (type == QEvent::Enter || type == QEvent::Leave) {
            QEnterEvent enter(at, at, at);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&view, type == QEvent::Enter ? static_cast<QEvent *>(&enter) : &leave);
            return;
        }
        // A move carries no button; the other types are sent as left-button events.
        QMouseEvent mouse(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &mouse);
    }

    // Declared before the view, so it exists when the view is constructed and is destroyed after
    // it.
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc())};
    QBCompassView view;
    std::vector<double> beams;
};

} // namespace

TEST(QBCompassView, GeometryOfASmallView)
{
    CompassViewFixture compass;
    QBCompassView &view = compass.view;
    // Half the shorter side: 60 / 2 = 30.
    EXPECT_EQ(view.radius(), 30.0);
    EXPECT_EQ(QBCompassView::fontSizeForRadius(view.radius()), 11);
    // The upper bounds belong to the smaller size: 25 still gives 10 and 200 still gives 14, while
    // 25.5 and 201 move on.
    const struct { double r; int size; } fonts[] = {{25, 10}, {25.5, 11}, {50, 11}, {100, 12}, {200, 14}, {201, 16}};
    for (const auto &each : fonts)
        EXPECT_EQ(QBCompassView::fontSizeForRadius(each.r), each.size) << each.r;
    EXPECT_DOUBLE_EQ(view.ringRadius(), 29.4);
    EXPECT_NEAR(view.minorDotDiameter(), 0.83, 0.005);
    compass.clock.advanceSeconds(1.0);
    // The resting size; hovering multiplies it by 1.5 and a fresh click by 2. The click's extra is
    // gone 0.8 seconds later, leaving the hover size.
    EXPECT_DOUBLE_EQ(view.majorDotDiameter(), 1.25);
    compass.send(QEvent::Enter, QPointF(50, 30));
    EXPECT_DOUBLE_EQ(view.majorDotDiameter(), 1.875);
    compass.send(QEvent::MouseButtonPress, QPointF(50, 5));
    EXPECT_DOUBLE_EQ(view.majorDotDiameter(), 2.5) << "just after a click";
    compass.clock.advanceSeconds(0.8);
    EXPECT_DOUBLE_EQ(view.majorDotDiameter(), 1.875);

    const QPointF north = view.pointAt(0.0, 10.0);
    EXPECT_NEAR(north.x(), 50.0, 1e-9);
    // Screen y grows downwards, so 10 towards north is 30 - 10 = 20.
    EXPECT_NEAR(north.y(), 20.0, 1e-9) << "north is up";
    EXPECT_NEAR(view.pointAt(90.0, 10.0).x(), 60.0, 1e-9);

    view.displayHUDCompass(45.0, 45.0, 0.0, QString());
    // The pointer shrinks as elevation rises: 45 degrees halves the full 0.9 of the radius, from
    // 27 to 13.5. A negative elevation counts as level.
    EXPECT_DOUBLE_EQ(view.beamPointerLength(), 0.45 * 30.0);
    view.displayHUDCompass(45.0, -3.0, 0.0, QString());
    EXPECT_DOUBLE_EQ(view.beamPointerLength(), 0.9 * 30.0);
    EXPECT_EQ(view.rotorPointerLength(), 0.0) << "no rotor, no green pointer";
    // Full length is 24, or 0.8 of the radius. At 90 degrees it would vanish, so 2/90 of it, about
    // 0.53, is kept.
    const struct { std::int64_t elevation; double length; } rotors[] = {{0, 24.0}, {45, 12.0}, {90, 24.0 * 2 / 90}};
    for (const auto &each : rotors) {
        view.displayHUDRotor(10, each.elevation);
        EXPECT_DOUBLE_EQ(view.rotorPointerLength(), each.length) << each.elevation;
    }
    view.displayHUDRotor(QBCompassView::noRotorBearing, 0);
    EXPECT_EQ(view.rotorPointerLength(), 0.0);
}

TEST(QBCompassView, MouseBearingsTextAndClicks)
{
    CompassViewFixture compass;
    QBCompassView &view = compass.view;
    // Bearings are taken from the centre: (60, 20) is 10 right and 10 up, hence 45. Straight up
    // reads 360, not 0.
    const struct { QPointF at; double bearing; } points[] = {
        {{80, 30}, 90}, {{50, 55}, 180}, {{20, 30}, 270}, {{50, 5}, 360}, {{60, 20}, 45}};
    for (const auto &each : points)
        EXPECT_EQ(view.mouseBearingAt(each.at), each.bearing) << each.at.x() << "," << each.at.y();

    view.displayHUDCompass(200.0, 0.0, 1234.0, QString());
    // The second figure is the opposite direction, 200 - 180 = 20.
    EXPECT_EQ(view.compassTextLine(), QStringLiteral("200°/20° 1234 km"));
    EXPECT_EQ(view.titleText(), QStringLiteral("Bearing"));
    view.displayHUDCompass(200.0, 0.0, 1234.0, QStringLiteral("K1ABC"));
    EXPECT_EQ(view.titleText(), QStringLiteral("K1ABC"));

    compass.send(QEvent::Enter, QPointF(50, 30));
    compass.send(QEvent::MouseMove, QPointF(50, 5));
    // While the mouse is inside, its own bearing replaces the displayed one.
    EXPECT_EQ(view.compassTextLine(), QStringLiteral("360°"));
    compass.send(QEvent::MouseButtonPress, QPointF(50, 5));
    EXPECT_EQ(compass.beams, std::vector<double>{360.0});
    compass.send(QEvent::Leave);
    // The click also replaced the earlier target, so its distance and call sign are gone after the
    // mouse leaves.
    EXPECT_EQ(view.compassTextLine(), QStringLiteral("360°/180° 0 km")) << "the click's bearing is shown";
    EXPECT_EQ(view.titleText(), QStringLiteral("Bearing"));

    view.setDelegate({});
    compass.send(QEvent::MouseButtonPress, QPointF(80, 30));
    EXPECT_EQ(compass.beams.size(), 1u) << "nobody to turn the beam: a click does nothing";
}
