#include "maps/globe/GlobeSurfaceWindow.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace {

// The scene tests depth and the painter's engine may clip with the stencil:
// the window gets both, as the framebuffer objects the globe drew into had.
QSurfaceFormat surfaceFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(std::max(format.depthBufferSize(), 24));
    format.setStencilBufferSize(std::max(format.stencilBufferSize(), 8));
    return format;
}

} // namespace

GlobeSurfaceWindow::GlobeSurfaceWindow(Client &client, QWidget &inputTarget)
    : m_client(client)
    , m_inputTarget(inputTarget)
    , m_context(std::make_unique<QOpenGLContext>())
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    const QSurfaceFormat format = surfaceFormat();
    setFormat(format);
    m_context->setFormat(format);
    // Made at once, so that the view knows from the start whether it can
    // draw; it becomes current only on a window that exists.
    m_context->create();
}

GlobeSurfaceWindow::~GlobeSurfaceWindow()
{
    if (m_paintDevice && makeCurrent()) {
        m_paintDevice.reset();
        doneCurrent();
    }
    // The context's own signal tells its users before it goes.
    m_context.reset();
}

bool GlobeSurfaceWindow::isValid() const
{
    return m_context->isValid();
}

bool GlobeSurfaceWindow::makeCurrent()
{
    if (!m_context->isValid())
        return false;
    if (handle())
        return m_context->makeCurrent(this);
    if (!m_standIn) {
        m_standIn = std::make_unique<QOffscreenSurface>(screen());
        m_standIn->setFormat(m_context->format());
        m_standIn->create();
    }
    return m_context->makeCurrent(m_standIn.get());
}

void GlobeSurfaceWindow::doneCurrent()
{
    m_context->doneCurrent();
}

void GlobeSurfaceWindow::update()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    // Posted rather than requested of the platform: its update timer would
    // hold every frame back by a few milliseconds more.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

QSize GlobeSurfaceWindow::deviceSize() const
{
    const qreal ratio = devicePixelRatio();
    return QSize(std::max(1, qRound(width() * ratio)), std::max(1, qRound(height() * ratio)));
}

QPaintDevice *GlobeSurfaceWindow::paintDevice()
{
    if (!m_paintDevice)
        m_paintDevice = std::make_unique<QOpenGLPaintDevice>();
    m_paintDevice->setSize(deviceSize());
    m_paintDevice->setDevicePixelRatio(devicePixelRatio());
    return m_paintDevice.get();
}

// The context current, the client set up once and told of a new size:
// what every frame needs before it draws. A frame for the screen comes only
// while the window is exposed, so only a snapshot of a window not (yet)
// made draws with the stand-in surface current.
bool GlobeSurfaceWindow::prepareFrame()
{
    if (!makeCurrent())
        return false;
    if (!m_initialized) {
        m_initialized = true;
        m_client.initializeGL();
    }
    const QSize size = deviceSize();
    if (size != m_drawnSize) {
        m_drawnSize = size;
        m_client.resizeGL(width(), height());
    }
    return true;
}

void GlobeSurfaceWindow::renderNow()
{
    if (!isExposed() || !prepareFrame())
        return;
    m_client.paintGL();
    m_context->swapBuffers(this);
    ++m_framesSwapped;
}

QImage GlobeSurfaceWindow::grabFramebuffer()
{
    if (!prepareFrame())
        return {};
    QOpenGLFramebufferObject frame(deviceSize(), QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!frame.isValid() || !frame.bind())
        return {};
    m_client.paintGL();
    QImage image = frame.toImage();
    frame.release();
    // The window's colours are opaque; what alpha the blending left in the
    // framebuffer object is no part of the picture.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

void GlobeSurfaceWindow::exposeEvent(QExposeEvent *)
{
    if (isExposed())
        renderNow();
}

bool GlobeSurfaceWindow::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        m_updatePending = false;
        renderNow();
        return true;
    }
    if (handOnInput(event))
        return true;
    return QWindow::event(event);
}

// Where the platform gives the window input although it asked for none,
// the view gets it as if the window were not there: positions are the
// view's own, a right press also asks for the context menu.
bool GlobeSurfaceWindow::handOnInput(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF global = mouse->globalPosition();
        const QPointF local = m_inputTarget.mapFromGlobal(global);
        QMouseEvent handed(mouse->type(), local, m_inputTarget.window()->mapFromGlobal(global), global,
                           mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        handed.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(&m_inputTarget, &handed);
        if (mouse->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, local.toPoint(), global.toPoint(), mouse->modifiers());
            QCoreApplication::sendEvent(&m_inputTarget, &menu);
        }
        return true;
    }
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPointF global = wheel->globalPosition();
        QWheelEvent handed(m_inputTarget.mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                           wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                           wheel->pointingDevice());
        QCoreApplication::sendEvent(&m_inputTarget, &handed);
        return true;
    }
    case QEvent::Enter: {
        const QPointF global = static_cast<QEnterEvent *>(event)->globalPosition();
        const QPointF local = m_inputTarget.mapFromGlobal(global);
        QEnterEvent handed(local, m_inputTarget.window()->mapFromGlobal(global), global);
        QCoreApplication::sendEvent(&m_inputTarget, &handed);
        return true;
    }
    case QEvent::Leave:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const std::unique_ptr<QEvent> handed(event->clone());
        QCoreApplication::sendEvent(&m_inputTarget, handed.get());
        return true;
    }
    default:
        return false;
    }
}
