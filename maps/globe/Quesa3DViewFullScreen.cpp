// The globe full screen: the view is lent to a frameless window over the
// main window's screen and given back to its page.

#include "maps/globe/Quesa3DView.h"

#include "maps/MapViewHost.h"

#include <QBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

QWidget *Quesa3DView::fullScreenWindow() const
{
    return m_fullScreenWindow;
}

bool Quesa3DView::fullScreenWindowVisible() const
{
    return m_fullScreenWindow && m_fullScreenWindow->isVisible();
}

// The desktop has no display capture to ask for: a frameless window over
// the screen does.
void Quesa3DView::enterFullScreenMapMode()
{
    m_host.enableAllDetachedMenus(false);
    if (fullScreenWindowVisible()) {
        m_host.beep();
        return;
    }
    QScreen *screen = window() ? window()->screen() : nullptr;
    if (!m_fullScreenWindow) {
        m_fullScreenWindow = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_fullScreenWindow->setObjectName(QStringLiteral("fullScreen3DMapWindow"));
        m_fullScreenWindow->setStyleSheet(QStringLiteral("background-color: black;"));
        auto *layout = new QVBoxLayout(m_fullScreenWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_savedFrameRect = geometry();
    m_fullScreenWindow->layout()->addWidget(this);
    if (screen)
        m_fullScreenWindow->setGeometry(screen->geometry());
    m_fullScreenWindow->showFullScreen();
    m_fullScreenWindow->raise();
    m_fullScreenWindow->activateWindow();
    setCursor(Qt::ArrowCursor);
    setFocus(Qt::OtherFocusReason);
    update();
}

void Quesa3DView::exitFullScreenMapMode()
{
    m_host.enableAllDetachedMenus(true);
    if (!fullScreenWindowVisible())
        return;
    m_fullScreenWindow->hide();
    if (QWidget *home = m_controls.home) {
        if (auto *layout = qobject_cast<QBoxLayout *>(home->layout()))
            layout->insertWidget(0, this, 1);
        else
            setParent(home);
        setGeometry(m_savedFrameRect);
        show();
    }
    update();
}
