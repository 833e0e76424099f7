#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QImage;
class QLabel;
class QWidget;

// A station's picture (its QSL card, photograph, flag or call-sign card) in
// a small floating window of its own, titled by the caller, sized to fit the
// screen. The caller keeps the controller alive (the delegate's picWindows);
// the window goes with it.
class QSL_WindowController : public QObject
{
    Q_OBJECT

public:
    // Opens the window; nothing when the picture cannot be shown (none).
    static std::unique_ptr<QSL_WindowController> initWithQslImage(const QImage &image, const QString &title);
    ~QSL_WindowController() override;

    QWidget *qslWindow() const;

signals:
    // The operator closed the window.
    void windowClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSL_WindowController() = default;

    QPointer<QWidget> m_window;
};
