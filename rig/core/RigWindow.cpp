#include "rig/core/RigWindow.h"

#include "rig/core/LogModeMappingView.h"
#include "rig/core/RigSettingsPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

RigWindow::RigWindow(LogModeMappingDataSource &modeMapping, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_frequency(new QLineEdit(this))
    , m_modes(new QComboBox(this))
    , m_connected(new QLabel(QStringLiteral("NO"), this))
    , m_tabs(new QTabWidget(this))
    , m_settings(new RigSettingsPanel)
    , m_modeMapping(new LogModeMappingView(modeMapping))
{
    setObjectName(QStringLiteral("rigWindow"));
    setWindowTitle(tr("Rig Control"));
    m_frequency->setObjectName(QStringLiteral("frequencyDisplay"));
    m_frequency->setReadOnly(true);
    m_modes->setObjectName(QStringLiteral("modeDisplayPopUp"));
    m_connected->setObjectName(QStringLiteral("radioConnectedTextField"));

    auto *status = new QFormLayout;
    status->addRow(tr("Frequency:"), m_frequency);
    status->addRow(tr("Mode:"), m_modes);
    status->addRow(tr("Connected:"), m_connected);

    auto *scroll = new QScrollArea;
    scroll->setWidget(m_settings);
    scroll->setWidgetResizable(true);
    m_tabs->addTab(scroll, tr("Settings"));
    m_tabs->addTab(m_modeMapping, tr("Mode Mapping"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addWidget(m_tabs);
}

void RigWindow::setModeNames(const QStringList &englishNames)
{
    m_modes->clear();
    for (const QString &name : englishNames)
        m_modes->addItem(QCoreApplication::translate("RadioModeNames", name.toUtf8().constData()), name);
}

void RigWindow::selectMode(const QString &englishName)
{
    const int index = m_modes->findData(englishName);
    if (index >= 0)
        m_modes->setCurrentIndex(index);
}

void RigWindow::showFrequencyText(const QString &text) { m_frequency->setText(text); }

void RigWindow::showRigControlOn(bool on) { m_connected->setText(on ? QStringLiteral("YES") : QStringLiteral("NO")); }
