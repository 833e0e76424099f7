#pragma once

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;

// A small round compass: the beam heading toward the last looked-up station
// as a white pointer (shorter for a higher elevation), the rotor's read-back
// as a green one, and a line with the bearing, its reciprocal and the
// distance. Hovering shows the bearing under the pointer; a click turns the
// beam there. The geometry is public so it can be checked without a screen.
class QBCompassView : public QWidget
{
    Q_OBJECT

public:
    // What the view asks of the program around it. An empty beam function
    // means nobody turns the beam, and a click does nothing.
    struct Delegate
    {
        std::function<QFont(int)> myHelvetica;
        std::function<QString(double)> distanceString;
        std::function<void(double)> compassBeam;
    };

    static constexpr std::int64_t noRotorBearing = 2147483647;

    explicit QBCompassView(QWidget *parent = nullptr);
    ~QBCompassView() override;

    void setDelegate(Delegate delegate) { m_delegate = std::move(delegate); }

    // Any thread: the values are stored at once, the redraw is left to the main queue.
    void displayHUDCompass(double bearing, double elevation, double distance, const QString &title);
    void displayHUDRotor(std::int64_t bearing, std::int64_t elevation);

    // Geometry of the current size (main thread).
    QPointF centrePoint() const;
    double radius() const;
    static int fontSizeForRadius(double radius);
    double ringRadius() const { return 0.98 * radius(); }
    double minorDotDiameter() const { return radius() / 36.0; }
    double majorDotDiameter() const;
    double beamPointerLength() const;
    // 0 while the rotor pointer is hidden.
    double rotorPointerLength() const;
    // Where a bearing lies on a ring of the given radius.
    QPointF pointAt(double bearing, double ringRadius) const;

    // The angle of the line from the centre to the point, in (0, 360].
    static double pointPairToBearingDegrees(QPointF centre, QPointF other);
    // The compass bearing under a point of the view, whole degrees, 1..360.
    double mouseBearingAt(QPointF position) const;

    QString compassTextLine() const;
    QString titleText() const;
    bool mouseOverCompass() const { return m_mouseOverCompass; }
    QLabel *compassText() const { return m_compassText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Shown
    {
        double bearing = 0.0;
        double elevation = 0.0;
        double distance = 0.0;
        QString callSign;
        std::int64_t rotor_bearing = noRotorBearing;
        std::int64_t rotor_elevation = 0;
    };
    Shown shown() const;
    void redrawOnMain();
    void refreshTexts();
    void placeLabels();
    void drawSpoke(double bearing, double inner, double outer, QPainterPath &path) const;
    void drawCircle(double bearing, double ring, double diameter, QPainterPath &path) const;

    QLabel *m_compassText = nullptr;
    QLabel *m_westText = nullptr;
    QLabel *m_eastText = nullptr;
    QLabel *m_northText = nullptr;
    Delegate m_delegate;
    qint64 flashTime = 0; // clock milliseconds of the last click
    bool m_mouseOverCompass = false;
    double mouseBearing = 0.0;
    mutable std::mutex m_mutex;
    Shown m_shown; // guarded by m_mutex
    // Redraws posted from other threads check it, so none runs on a dead view.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
