#include "rotor/BearingPanel.h"

#include "rotor/QBCompassView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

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
