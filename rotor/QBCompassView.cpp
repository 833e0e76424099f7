/*
 * Draws the compass and turns mouse positions into bearings. Headings and rotor positions may
 * arrive on other threads: they are stored in m_shown under the mutex, and a redraw is posted to
 * the main queue. There refreshTexts() renews labels and window title, and paintEvent() draws dots
 * and pointers from a copy of the stored values. Sizes derive from radius(), so the picture scales
 * with the widget. A click stores the new heading, starts the flash and hands the bearing to the
 * delegate.
 */
#include "rotor/QBCompassView.h"

#include "core/GreatCircle.h"
#include "platform/Clock.h"
#include "platform/DispatchQueue.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr double flashSeconds = 0.75;
const QChar compassDegree(0x00B0);

} // namespace

// flashTime starts at the present moment, so the large dots are also drawn at double size during
// the view's first 0.75 seconds.
QBCompassView::QBCompassView(QWidget *parent) : QWidget(parent), flashTime(Clock::nowMSecsSinceEpoch())
{
    setObjectName(QStringLiteral("compassView"));
    setMouseTracking(true);
    setMinimumSize(60, 60);
    auto makeLabel = [this](const QString &name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        // The labels lie on top of the compass; without this, moves and clicks over them would not
        // reach the view.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    m_compassText = makeLabel(QStringLiteral("compassText"), QString());
    m_westText = makeLabel(QStringLiteral("westText"), QStringLiteral("W"));
    m_eastText = makeLabel(QStringLiteral("eastText"), QStringLiteral("E"));
    m_northText = makeLabel(QStringLiteral("northText"), QStringLiteral("N"));
    refreshTexts();
}

// Expires the weak pointers of posted redraws before the labels and other members are destroyed.
QBCompassView::~QBCompassView() { m_alive.reset(); }

void QBCompassView::displayHUDCompass(double bearing, double elevation, double distance, const QString &title)
{
    {
        std::lock_guard lock(m_mutex);
        m_shown.bearing = bearing;
        m_shown.elevation = elevation;
        m_shown.distance = distance;
        m_shown.callSign = title;
    }
    redrawOnMain();
}

// Passing noRotorBearing hides the rotor pointer again.
void QBCompassView::displayHUDRotor(std::int64_t bearing, std::int64_t elevation)
{
    {
        std::lock_guard lock(m_mutex);
        m_shown.rotor_bearing = bearing;
        m_shown.rotor_elevation = elevation;
    }
    redrawOnMain();
}

// Returns a copy, so callers work on one consistent set of values without holding the lock. The
// mutex is not recursive: never call this with it held.
QBCompassView::Shown QBCompassView::shown() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

void QBCompassView::redrawOnMain()
{
    DispatchQueue::main()->async([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.lock())
            return;
        refreshTexts();
        update();
    });
}

QPointF QBCompassView::centrePoint() const { return QPointF(width() / 2.0, height() / 2.0); }

double QBCompassView::radius() const { return std::min(width() / 2.0, height() / 2.0); }

// The limits are inclusive: a radius of 50 gives 11 points, 51 gives 12.
int QBCompassView::fontSizeForRadius(double radius)
{
    if (radius <= 25)
        return 10;
    if (radius <= 50)
        return 11;
    if (radius <= 100)
        return 12;
    if (radius <= 200)
        return 14;
    return 16;
}

// The flash after a click outranks hovering. At radius 120 the dots measure 5 normally, 7.5 under
// the mouse and 10 during the flash.
double QBCompassView::majorDotDiameter() const
{
    double factor = m_mouseOverCompass ? 1.5 : 1.0;
    if (double(Clock::nowMSecsSinceEpoch() - flashTime) / 1000.0 < flashSeconds)
        factor = 2.0;
    return factor * radius() / 24.0;
}

// An elevation of zero or below, such as the -1 a click stores, gives the full length. At radius
// 100 an elevation of 45 gives 90 * 0.5 = 45; from 90 upward the result is no longer positive and
// drawSpoke() draws nothing.
double QBCompassView::beamPointerLength() const
{
    const double elevation = shown().elevation;
    const double shortening = elevation > 0 ? (90.0 - elevation) / 90.0 : 1.0;
    return 0.9 * radius() * shortening;
}

// At radius 100 an elevation of 60 gives 80 * 30 / 90, about 26.7. From 89 degrees the factor is
// held at 2/90, so a rotor pointing straight up keeps a short stub and does not vanish.
double QBCompassView::rotorPointerLength() const
{
    const Shown now = shown();
    if (now.rotor_bearing == noRotorBearing)
        return 0.0;
    double shortening = 1.0;
    if (now.rotor_elevation >= 89)
        shortening = 2.0 / 90.0;
    else if (now.rotor_elevation >= 1)
        shortening = (90.0 - double(now.rotor_elevation)) / 90.0;
    return 0.8 * radius() * shortening;
}

// Bearing 0 becomes an angle of -90 degrees, whose sine of -1 puts the point above the centre;
// bearing 90 becomes 0 and lies to the right.
QPointF QBCompassView::pointAt(double bearing, double ringRadius) const
{
    // Qt's y grows downward, so the compass's "minus sine" becomes a plus.
    const double theta = (bearing - 90.0) * degreesToRadians;
    const QPointF centre = centrePoint();
    return QPointF(centre.x() + ringRadius * std::cos(theta), centre.y() + ringRadius * std::sin(theta));
}

// The angle runs clockwise from the right, since y grows downward. Straight up is -90 from atan2
// and becomes 270; exactly right, or the centre itself, is 0 and becomes 360.
double QBCompassView::pointPairToBearingDegrees(QPointF centre, QPointF other)
{
    const float dx = float(other.x() - centre.x());
    const float dy = float(other.y() - centre.y());
    double degrees = double(std::atan2(dy, dx)) * 57.29578;
    if (degrees <= 0)
        degrees += 360.0;
    return degrees;
}

// Adding 90 moves the zero from the right to the top: a point to the right gives 360 + 90 = 450,
// hence 90, and one straight up gives 270 + 90 = 360, which stays 360.
double QBCompassView::mouseBearingAt(QPointF position) const
{
    double bearing = pointPairToBearingDegrees(centrePoint(), position) + 90.0;
    if (bearing > 360.0)
        bearing -= 360.0;
    return std::floor(bearing + 0.5);
}

// Under the mouse only the pointed bearing is shown. Otherwise a heading of 45 reads 45°/225° and
// then the distance, which is empty without a distanceString function.
QString QBCompassView::compassTextLine() const
{
    if (m_mouseOverCompass)
        return QString::asprintf("%0.0f", mouseBearing) + compassDegree;
    const Shown now = shown();
    const QString distance = m_delegate.distanceString ? m_delegate.distanceString(now.distance) : QString();
    return QString::asprintf("%0.0f", now.bearing) + compassDegree + QLatin1Char('/')
           + QString::asprintf("%0.0f", longPathBearing(now.bearing)) + compassDegree + QLatin1Char(' ') + distance;
}

QString QBCompassView::titleText() const
{
    const QString call = shown().callSign;
    return call.isEmpty() ? QStringLiteral("Bearing") : call;
}

// Main thread only, as it changes widgets. The fonts are set before placeLabels(), which measures
// the text line with them.
void QBCompassView::refreshTexts()
{
    const int size = fontSizeForRadius(radius());
    const QFont font = m_delegate.myHelvetica ? m_delegate.myHelvetica(size) : [size] {
        QFont plain;
        plain.setPointSize(size);
        return plain;
    }();
    for (QLabel *label : {m_compassText, m_eastText, m_westText, m_northText})
        label->setFont(font);
    m_compassText->setText(compassTextLine());
    // Without a parent the view is its own window, and its title is left alone.
    if (QWidget *top = window(); top != this)
        top->setWindowTitle(titleText());
    placeLabels();
}

void QBCompassView::placeLabels()
{
    const int line = m_compassText->fontMetrics().height();
    m_compassText->setGeometry(0, height() - line, width(), line);
    const QPointF centre = centrePoint();
    const int letter = line;
    m_northText->setGeometry(int(centre.x()) - letter / 2, 0, letter, letter);
    m_westText->setGeometry(0, int(centre.y()) - letter / 2, letter, letter);
    m_eastText->setGeometry(width() - letter, int(centre.y()) - letter / 2, letter, letter);
}

// A length of zero or less adds nothing to the path; otherwise the line would run back through the
// centre to the opposite side.
void QBCompassView::drawSpoke(double bearing, double inner, double outer, QPainterPath &path) const
{
    if (outer <= 0)
        return;
    path.moveTo(pointAt(bearing, inner));
    path.lineTo(pointAt(bearing, outer));
}

void QBCompassView::drawCircle(double bearing, double ring, double diameter, QPainterPath &path) const
{
    const QPointF centre = pointAt(bearing, ring);
    path.addEllipse(centre, diameter / 2.0, diameter / 2.0);
}

void QBCompassView::paintEvent(QPaintEvent *)
{
    if (m_mouseOverCompass)
        setCursor(Qt::PointingHandCursor);
    refreshTexts();
    const double r = radius();
    QPainterPath whiteMarkerPath;
    QPainterPath grayMarkerPath;
    QPainterPath pointerMarkerPath;
    QPainterPath rotorMarkerPath;
    const double major = majorDotDiameter();
    // Every 30 degrees a large white dot, 12 in all, and at the other 60 steps a small gray one.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        if (degrees % 30 == 0)
            drawCircle(degrees, ringRadius(), major, whiteMarkerPath);
        else
            drawCircle(degrees, ringRadius(), minorDotDiameter(), grayMarkerPath);
    }
    const Shown now = shown();
    drawSpoke(now.bearing, r / 20.0, beamPointerLength(), pointerMarkerPath);
    if (now.rotor_bearing != noRotorBearing)
        drawSpoke(double(now.rotor_bearing), r / 20.0, rotorPointerLength(), rotorMarkerPath);

    // Later paths cover earlier ones, so the green rotor pointer lies over the white beam pointer
    // where both share a bearing.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::lightGray, 1));
    painter.setBrush(Qt::lightGray);
    painter.drawPath(grayMarkerPath);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(whiteMarkerPath);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, r / 24.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(pointerMarkerPath);
    painter.setPen(QPen(Qt::green, r / 24.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(rotorMarkerPath);
}

void QBCompassView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshTexts();
}

void QBCompassView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_mouseOverCompass = true;
    setCursor(Qt::PointingHandCursor);
    refreshTexts();
    update();
}

void QBCompassView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_mouseOverCompass = false;
    setCursor(Qt::ArrowCursor);
    refreshTexts();
    update();
}

// Mouse tracking, switched on in the constructor, brings these events without a pressed button.
void QBCompassView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_mouseOverCompass)
        return;
    mouseBearing = mouseBearingAt(event->position());
    refreshTexts();
    update();
}

void QBCompassView::mousePressEvent(QMouseEvent *event)
{
    if (!m_delegate.compassBeam)
        return;
    const double bearing = mouseBearingAt(event->position());
    // Set before the redraw is posted, so that redraw already shows the flash.
    flashTime = Clock::nowMSecsSinceEpoch();
    // The unknown elevation and empty title give a full-length pointer and the title "Bearing".
    // This comes before the delegate call, so whatever that call displays replaces these values
    // and is not overwritten by them.
    displayHUDCompass(bearing, -1.0, 0.0, QString());
    m_delegate.compassBeam(bearing);
}
