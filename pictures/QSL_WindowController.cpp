#include "pictures/QSL_WindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

std::unique_ptr<QSL_WindowController> QSL_WindowController::initWithQslImage(const QImage &image,
                                                                             const QString &title)
{
    if (image.isNull())
        return nullptr;
    std::unique_ptr<QSL_WindowController> controller(new QSL_WindowController);
    auto *window = new QLabel;
    window->setObjectName(QStringLiteral("qsl_card_window"));
    window->setWindowFlag(Qt::Tool);
    window->setWindowTitle(title);
    window->setAlignment(Qt::AlignCenter);
    // The picture keeps its shape and fits in most of the screen.
    QSize size = image.size();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.8);
    window->setPixmap(QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    window->installEventFilter(controller.get());
    window->show();
    controller->m_window = window;
    return controller;
}

QSL_WindowController::~QSL_WindowController()
{
    if (QWidget *window = m_window.data()) {
        window->removeEventFilter(this);
        delete window;
    }
}

QWidget *QSL_WindowController::qslWindow() const
{
    return m_window.data();
}

bool QSL_WindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_window.data())
        emit windowClosed();
    return QObject::eventFilter(watched, event);
}
