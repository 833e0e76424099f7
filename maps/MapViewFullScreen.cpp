// The 2D map full screen: its scroll view is lent to a frameless window over
// the main window's screen and given back to the page where it stood.

#include "maps/MapViewController.h"

#include "maps/MapViewHost.h"

#include <QBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

QWidget *MapViewController::fullScreenWindow() const
{
    return m_fullScreenWindow;
}

bool MapViewController::fullScreenWindowVisible() const
{
    return m_fullScreenWindow && m_fullScreenWindow->isVisible();
}

// A frameless window covering the main window's screen takes the scroll
// view; the desktop has no display capture to ask for.
void MapViewController::enterFullScreenMapMode()
{
    m_host.enableAllDetachedMenus(false);
    if (fullScreenWindowVisible()) {
        m_host.beep();
        return;
    }
    QScrollArea *scroller = m_controls.mapScrollerView;
    if (!scroller)
        return;
    QScreen *screen = window()->screen();
    if (!m_fullScreenWindow) {
        m_fullScreenWindow = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_fullScreenWindow->setObjectName(QStringLiteral("fullScreenMapWindow"));
        m_fullScreenWindow->setStyleSheet(QStringLiteral("background-color: black;"));
        auto *layout = new QVBoxLayout(m_fullScreenWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_savedFrameRect = scroller->geometry();
    m_savedScrollPosition = QPoint(scroller->horizontalScrollBar()->value(), scroller->verticalScrollBar()->value());
    m_fullScreenWindow->layout()->addWidget(scroller);
    if (screen)
        m_fullScreenWindow->setGeometry(screen->geometry());
    m_fullScreenWindow->showFullScreen();
    m_fullScreenWindow->raise();
    m_fullScreenWindow->activateWindow();
    setCursor(Qt::ArrowCursor);
    makeMapActive();
    setFocus(Qt::OtherFocusReason);
    update();
}

void MapViewController::exitFullScreenMapMode()
{
    m_host.enableAllDetachedMenus(true);
    if (!fullScreenWindowVisible())
        return;
    m_fullScreenWindow->hide();
    QScrollArea *scroller = m_controls.mapScrollerView;
    if (scroller && m_controls.scrollerHome) {
        if (auto *layout = qobject_cast<QBoxLayout *>(m_controls.scrollerHome->layout()))
            layout->insertWidget(0, scroller, 1);
        else
            scroller->setParent(m_controls.scrollerHome);
        scroller->setGeometry(m_savedFrameRect);
        scroller->show();
        scroller->horizontalScrollBar()->setValue(m_savedScrollPosition.x());
        scroller->verticalScrollBar()->setValue(m_savedScrollPosition.y());
    }
    makeMapActive();
    update();
}
