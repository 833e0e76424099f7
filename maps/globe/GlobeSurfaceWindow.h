#pragma once

#include <QWindow>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLPaintDevice;

// The native OpenGL window the globe draws into, held by the view in a
// window container. Drawn straight into its own back buffer and swapped,
// a frame skips the widget backing store's round trip (draw into a
// framebuffer object, read it back, compose it into the window), which on
// a software renderer cost more than the globe itself.
//
// The window takes no input: the view under it keeps the pointer, the keys
// and the focus. Where the platform delivers input to it all the same, it
// hands the events on to the view.
class GlobeSurfaceWindow : public QWindow
{
    Q_OBJECT

public:
    // What draws: called with the window's context current.
    class Client
    {
    public:
        virtual void initializeGL() = 0;
        virtual void resizeGL(int width, int height) = 0;
        virtual void paintGL() = 0;

    protected:
        ~Client() = default;
    };

    // Input that reaches the window goes on to inputTarget, which lies
    // under the window and has the window's size.
    GlobeSurfaceWindow(Client &client, QWidget &inputTarget);
    ~GlobeSurfaceWindow() override;

    // A frame is drawn once the event loop runs; several requests before
    // then make one frame.
    void update();
    // The frame drawn into a framebuffer object and read back, upright:
    // what a snapshot shows. Null where nothing can be drawn.
    QImage grabFramebuffer();

    QOpenGLContext *context() const { return m_context.get(); }
    bool isValid() const;
    // The context current on the window, or on a stand-in surface where the
    // window has no native surface (yet or any more), so that resources can
    // still be released.
    bool makeCurrent();
    void doneCurrent();
    // A painter's device over whatever the frame is being drawn into; valid
    // inside paintGL only.
    QPaintDevice *paintDevice();
    int framesSwapped() const { return m_framesSwapped; }

protected:
    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void renderNow();
    bool prepareFrame();
    QSize deviceSize() const;
    bool handOnInput(QEvent *event);

    Client &m_client;
    QWidget &m_inputTarget;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_standIn;
    std::unique_ptr<QOpenGLPaintDevice> m_paintDevice;
    bool m_initialized = false;
    bool m_updatePending = false;
    QSize m_drawnSize;
    int m_framesSwapped = 0;
};
