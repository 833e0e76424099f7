#include "rotor/BearingPanel.h"

#include "rotor/QBCompassView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

BearingPanel::BearingPanel(Rules rules, QWidget *parent) : QWidget(parent, Qt::Tool), m_rules(std::move(rules))
{
    setObjectName(QStringLiteral("bearingPanel"));
    setWindowTitle(QStringLiteral("Bearing"));
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);
    m_compass = new QBCompassView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_compass);
    resize(180, 200);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationActiveChanged(state == Qt::ApplicationActive); });
}

void BearingPanel::openPanel()
{
    m_hiddenWhileInactive = false;
    if (!m_placed)
        placeOnScreen();
    show();
    raise();
    activateWindow();
}

void BearingPanel::applicationActiveChanged(bool active)
{
    if (active) {
        if (m_hiddenWhileInactive)
            show();
        m_hiddenWhileInactive = false;
        return;
    }
    if (!isVisible() || (m_rules.floats && m_rules.floats()))
        return;
    m_hiddenWhileInactive = true;
    hide();
}

void BearingPanel::closeEvent(QCloseEvent *event)
{
    m_hiddenWhileInactive = false;
    if (m_rules.closed)
        m_rules.closed();
    QWidget::closeEvent(event);
}

// A window shown without a place of its own lands at the screen's top-left
// corner when no window manager places it, over the main window's menus; a
// frame kept from a larger or another screen would leave it partly out of
// sight. It opens where it was, moved wholly onto the screen, else at the
// screen's bottom-right corner, clear of the menus and the entry panel.
void BearingPanel::placeOnScreen()
{
    m_placed = true;
    const QByteArray saved = m_rules.savedFrame ? m_rules.savedFrame() : QByteArray();
    const bool restored = !saved.isEmpty() && restoreGeometry(saved);
    const QScreen *screen = restored ? QGuiApplication::screenAt(geometry().center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Room for the frame a window manager adds around the panel.
    constexpr int margin = 8;
    const QRect room = screen->availableGeometry().adjusted(margin, margin, -margin, -margin);
    const QPoint wanted = restored ? pos() : QPoint(room.right() - width(), room.bottom() - height());
    move(std::clamp(wanted.x(), room.left(), std::max(room.left(), room.right() - width())),
         std::clamp(wanted.y(), room.top(), std::max(room.top(), room.bottom() - height())));
}

void BearingPanel::keepFrame()
{
    if (m_placed && isVisible() && m_rules.saveFrame)
        m_rules.saveFrame(saveGeometry());
}

void BearingPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    keepFrame();
}

void BearingPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepFrame();
}
