/*
 * Shows one picture in its own tool window with two buttons that turn it. Opening scales the
 * picture to the screen, builds and shows the window, then moves it to its frame while the picture
 * fades in. A turn replaces the stored image and goes through the same showImage and applyFrame
 * steps, so picture, button strip and window keep matching sizes. Closing is noticed by an event
 * filter and reported as a signal, which leaves the controller's removal to its owner.
 */
#include "pictures/QSL_WindowController.h"

#include "pictures/AspectFitRectInRect.h"
#include "pictures/ImageRotation.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

// Ten points on each side of the picture, as showImage places it at half this width.
constexpr int frameExtraWidth = 20;
constexpr int frameExtraHeight = 37;
constexpr int frameAnimationMilliseconds = 250;

// Sizes the view to the picture, keeping its top-left corner, and shows it.
void setImageAndFrame(QLabel &view, const QImage &image)
{
    // The device-independent size divides out the image's pixel ratio, so a high-density image is
    // not laid out too large.
    view.setGeometry(QRect(view.geometry().topLeft(), image.deviceIndependentSize().toSize()));
    view.setPixmap(QPixmap::fromImage(image));
}

} // namespace

const QSize QSL_WindowController::minimumContentSize(200, 120);

std::unique_ptr<QSL_WindowController> QSL_WindowController::initWithQslImage(const QImage &image,
                                                                             const QString &title)
{
    return initWithQslImage(image, title, QGuiApplication::queryKeyboardModifiers());
}

std::unique_ptr<QSL_WindowController> QSL_WindowController::initWithQslImage(const QImage &image,
                                                                             const QString &title,
                                                                             Qt::KeyboardModifiers modifiers)
{
    // A null picture gives no controller, so callers must expect a null pointer.
    if (image.isNull())
        return nullptr;
    std::unique_ptr<QSL_WindowController> controller(new QSL_WindowController);
    // Holding Alt while opening shortens the fade from 750 to 100 ms and makes the frame jump into
    // place, for later turns as well.
    const bool quick = modifiers.testFlag(Qt::AltModifier);
    controller->m_fadeMilliseconds = quick ? 100 : 750;
    controller->m_animateFrame = !quick;
    controller->buildWindow(title);

    // The picture is drawn at the size it gets on this screen, so the turns
    // work on what is shown rather than on a huge original.
    const QSizeF size = controller->constrainedImageSize(image);
    QImage shown = image.scaled(size.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    controller->showImage(shown);
    auto *effect = new QGraphicsOpacityEffect(controller->m_imageView);
    // Matches the start value of the fade, so the picture does not flash at full strength when the
    // window is shown.
    effect->setOpacity(0.1);
    controller->m_imageView->setGraphicsEffect(effect);

    QWidget *window = controller->m_window;
    window->show();
    window->raise();
    window->activateWindow();
    // Worked out after show, because the opening frame is placed relative to where the window then
    // is.
    controller->applyFrame(openingFrame(window->geometry(), size), controller->m_animateFrame);
    controller->fadeIn();
    controller->m_imageView->setFocus();
    return controller;
}

QSL_WindowController::~QSL_WindowController()
{
    if (QWidget *window = m_window.data()) {
        // The filter goes first, so that events sent while the window is destroyed do not reach a
        // controller being torn down.
        window->removeEventFilter(this);
        delete window;
    }
}

void QSL_WindowController::buildWindow(const QString &title)
{
    // The window has no parent, so the controller's destructor has to delete it; the label,
    // buttons and strip are its children and go with it.
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("qsl_card_window"));
    window->setWindowFlag(Qt::Tool);
    window->setWindowTitle(title);
    m_imageView = new QLabel(window);
    m_imageView->setObjectName(QStringLiteral("qslImageView"));
    m_imageView->setFocusPolicy(Qt::StrongFocus);
    auto *left = new QPushButton(QStringLiteral("Turn Left"), window);
    left->setObjectName(QStringLiteral("rotateLeft"));
    auto *right = new QPushButton(QStringLiteral("Turn Right"), window);
    right->setObjectName(QStringLiteral("rotateRight"));
    connect(left, &QPushButton::clicked, this, &QSL_WindowController::rotateLeft);
    connect(right, &QPushButton::clicked, this, &QSL_WindowController::rotateRight);
    // The buttons sit in the 37-point strip below the picture.
    auto *buttons = new QWidget(window);
    // showImage finds the strip by this name; if the two differ, the buttons are no longer placed
    // below the picture.
    buttons->setObjectName(QStringLiteral("turnButtons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 4);
    row->addStretch();
    row->addWidget(left);
    row->addWidget(right);
    row->addStretch();
    // The smallest picture area of 200 x 120 plus the extras gives a window of at least 220 x 157.
    window->setMinimumSize(frameSizeForPicture(QSizeF(minimumContentSize)));
    window->installEventFilter(this);
    m_window = window;
}

QWidget *QSL_WindowController::qslWindow() const
{
    return m_window.data();
}

QSizeF QSL_WindowController::constrainedImageSize(const QImage &image) const
{
    QRectF visible;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        visible = screen->availableGeometry();
    return constrainedImageSize(image.size(), visible, QSizeF(minimumContentSize));
}

// Fits the picture into a square as wide as the shorter screen side, less 20 on each edge. On 1920
// x 1040 that is 1000 x 1000, so 3000 x 2000 becomes about 1000 x 667. A picture below the minimum
// in either direction is first fitted to the minimum: 100 x 50 becomes 200 x 100.
QSizeF QSL_WindowController::constrainedImageSize(const QSize &pixels, const QRectF &visibleFrame,
                                                  const QSizeF &minimumContent)
{
    const double side = std::min(visibleFrame.width(), visibleFrame.height());
    const QRectF bounds(visibleFrame.topLeft(), QSizeF(side, side));
    const QRectF inset = bounds.adjusted(20, 20, -20, -20);
    QRectF picture{QPointF(), QSizeF(pixels)};
    if (minimumContent.width() > pixels.width() || minimumContent.height() > pixels.height())
        picture = AspectFitRectInRect(picture, QRectF(QPointF(), minimumContent));
    // Tests the original pixels and comes last, so the screen limit wins for a picture that is too
    // low and too wide at once.
    if (pixels.width() > inset.width() || pixels.height() > inset.height())
        picture = AspectFitRectInRect(picture, inset);
    return picture.size();
}

// A 640 x 480 picture needs a 660 x 517 window.
QSize QSL_WindowController::frameSizeForPicture(const QSizeF &picture)
{
    return QSize(qRound(picture.width()) + frameExtraWidth, qRound(picture.height()) + frameExtraHeight);
}

QRect QSL_WindowController::turnedFrame(const QRect &oldFrame, const QSizeF &picture)
{
    return QRect(oldFrame.topLeft(), frameSizeForPicture(picture));
}

QRect QSL_WindowController::openingFrame(const QRect &oldFrame, const QSizeF &picture)
{
    // Opens 10 to the right of and 15 below the given position: a window at 100, 100 goes to 110,
    // 115.
    return QRect(oldFrame.topLeft() + QPoint(10, 15), frameSizeForPicture(picture));
}

void QSL_WindowController::showImage(const QImage &image)
{
    // Later turns start from this image, which is already scaled to the screen, not from the
    // original.
    m_image = image;
    // Moved first, because setImageAndFrame keeps the label's top-left corner.
    m_imageView->move(frameExtraWidth / 2, 0);
    setImageAndFrame(*m_imageView, image);
    const QSize picture = image.deviceIndependentSize().toSize();
    if (auto *buttons = m_window->findChild<QWidget *>(QStringLiteral("turnButtons")))
        buttons->setGeometry(0, picture.height(), picture.width() + frameExtraWidth, frameExtraHeight);
}

void QSL_WindowController::applyFrame(const QRect &frame, bool animate)
{
    // A running animation would go on setting the geometry and work against the new frame.
    if (m_frameAnimation)
        m_frameAnimation->stop();
    if (!animate) {
        m_window->setGeometry(frame);
        return;
    }
    // No start value is set, so the animation begins at the window's current geometry.
    auto *animation = new QPropertyAnimation(m_window.data(), "geometry", m_window.data());
    animation->setDuration(frameAnimationMilliseconds);
    animation->setEndValue(frame);
    m_frameAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QSL_WindowController::fadeIn()
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_imageView->graphicsEffect());
    if (!effect)
        return;
    auto *fade = new QPropertyAnimation(effect, "opacity", m_imageView);
    fade->setDuration(m_fadeMilliseconds);
    fade->setStartValue(0.1);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InQuad);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void QSL_WindowController::rotateLeft()
{
    // Positive angles turn left and negative ones right.
    rotateWindowToImage(ImageRotation::imageRotated(m_image, 90));
}

void QSL_WindowController::rotateRight()
{
    rotateWindowToImage(ImageRotation::imageRotated(m_image, -90));
}

void QSL_WindowController::rotateWindowToImage(const QImage &image)
{
    if (!m_window)
        return;
    // While an animation runs, the current geometry is only a point on the way. Taking its end
    // keeps a turn made during opening from fixing the window partway through its shift.
    const QRect old = m_frameAnimation ? m_frameAnimation->endValue().toRect() : m_window->geometry();
    showImage(image);
    applyFrame(turnedFrame(old, image.deviceIndependentSize()), m_animateFrame);
}

void QSL_WindowController::setVisible(bool visible)
{
    if (m_window)
        m_window->setVisible(visible);
}

bool QSL_WindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Emitted before the window handles the close itself, so a receiver must not delete the
    // controller directly. The event is then passed on and the window closes as usual.
    if (event->type() == QEvent::Close && watched == m_window.data())
        emit windowClosed();
    return QObject::eventFilter(watched, event);
}
