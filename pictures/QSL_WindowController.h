#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>

class QLabel;
class QPropertyAnimation;
class QWidget;

// A station's picture (its QSL card, photograph, flag or call-sign card) in
// a small floating window of its own, titled by the caller, sized to fit the
// screen, faded in, and turned by quarter turns with its two buttons. The
// caller keeps the controller alive (the delegate's picWindows); the window
// goes with it.
class QSL_WindowController : public QObject
{
    Q_OBJECT

public:
    // Opens the window; nothing when the picture cannot be shown (none).
    // With Alt held the picture fades in quickly and the window takes its
    // size at once.
    static std::unique_ptr<QSL_WindowController> initWithQslImage(const QImage &image, const QString &title);
    static std::unique_ptr<QSL_WindowController> initWithQslImage(const QImage &image, const QString &title,
                                                                  Qt::KeyboardModifiers modifiers);
    ~QSL_WindowController() override;

    QWidget *qslWindow() const;
    QLabel *qslImageView() const { return m_imageView; }
    // The picture as shown now, in points.
    QImage shownImage() const { return m_image; }
    int fadeMilliseconds() const { return m_fadeMilliseconds; }
    bool animatesFrame() const { return m_animateFrame; }

    // The picture's size on this screen: grown to the panel's smallest
    // content, shrunk into a square of the visible frame's smaller side less
    // 20 points on every side.
    QSizeF constrainedImageSize(const QImage &image) const;
    static QSizeF constrainedImageSize(const QSize &pixels, const QRectF &visibleFrame, const QSizeF &minimumContent);

    // The window's frame around a picture: 20 points wider and 37 taller.
    static QSize frameSizeForPicture(const QSizeF &picture);
    // The frame after a turn: same top-left corner, the frame rule's size.
    static QRect turnedFrame(const QRect &oldFrame, const QSizeF &picture);
    // The frame on opening: 10 points right and 15 down of the old one.
    static QRect openingFrame(const QRect &oldFrame, const QSizeF &picture);

    static const QSize minimumContentSize;

    void rotateLeft();
    void rotateRight();
    void rotateWindowToImage(const QImage &image);
    void setVisible(bool visible);

signals:
    // The operator closed the window.
    void windowClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSL_WindowController() = default;
    void buildWindow(const QString &title);
    void showImage(const QImage &image);
    void applyFrame(const QRect &frame, bool animate);
    void fadeIn();

    QPointer<QWidget> m_window;
    QLabel *m_imageView = nullptr;
    QImage m_image;
    QPointer<QPropertyAnimation> m_frameAnimation;
    int m_fadeMilliseconds = 750;
    bool m_animateFrame = true;
};
