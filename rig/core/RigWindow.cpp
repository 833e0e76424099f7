#include "rig/core/RigWindow.h"

#include "rig/core/LogModeMappingView.h"
#include "rig/core/PopUpButton.h"
#include "rig/core/RigSettingsPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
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
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("radioStatusTextField"));

    m_visualScan = new QToolButton(this);
    m_visualScan->setObjectName(QStringLiteral("visualScanButton"));
    m_visualScan->setText(tr("Visual Scan"));
    m_visualScanMenu = new QMenu(m_visualScan);
    for (const char *span : {"0: 20 kHz (in steps of 100 Hz)", "1: 50 kHz (in steps of 250 Hz)",
                             "2: 100 kHz (in steps of 500 Hz)", "3: 200 kHz (in steps of 1 kHz)",
                             "4: 500 kHz (in steps of 2.5 kHz)", "5: 1 MHz (in steps of 5 kHz)",
                             "6: 2 MHz (in steps of 10 kHz)"})
        m_visualScanMenu->addAction(QString::fromLatin1(span));
    m_visualScan->setMenu(m_visualScanMenu);
    m_visualScan->setPopupMode(QToolButton::InstantPopup);
    m_visualScan->hide();

    m_split = new PopUpButton(this);
    m_split->setObjectName(QStringLiteral("splitPopUp"));
    for (const char *split : {"Off", "1 kHz", "2 kHz", "3 kHz", "5 kHz", "10 kHz", "Other"})
        m_split->addItem(tr(split));
    // Split is offered once a radio that has it is connected.
    m_split->setEnabled(false);
    m_keyer = makeToggleButton(QStringLiteral("keyerButton"), tr("Keyer"));
    m_poll = makeToggleButton(QStringLiteral("pollButton"), tr("Poll"));
    m_echo = makeToggleButton(QStringLiteral("echoButton"), tr("Echo"));
    m_secondReceiver = makeToggleButton(QStringLiteral("secondReceiverButton"), tr("Sub RX"));
    m_editRadioSet = makeToggleButton(QStringLiteral("editRadioSetButton"), tr("Edit Radio Sets"));

    auto *status = new QFormLayout;
    status->addRow(tr("Frequency:"), m_frequency);
    status->addRow(tr("Mode:"), m_modes);
    status->addRow(tr("Split:"), m_split);
    status->addRow(tr("Connected:"), m_connected);
    status->addRow(tr("Status:"), m_status);
    status->addRow(QString(), m_visualScan);

    auto *scroll = new QScrollArea;
    scroll->setWidget(m_settings);
    scroll->setWidgetResizable(true);
    m_tabs->addTab(scroll, tr("Settings"));
    m_tabs->addTab(m_modeMapping, tr("Mode Mapping"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addWidget(m_tabs);
}

QToolButton *RigWindow::makeToggleButton(const QString &name, const QString &title)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(title);
    button->setCheckable(true);
    button->hide();
    return button;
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

void RigWindow::showStatus(const QString &text)
{
    m_status->setText(text);
    emit statusShown(text);
}

void RigWindow::showNativeModes(const std::function<bool(int index)> &isNative)
{
    QFont plain = m_modes->font();
    plain.setPointSize(12);
    QFont bold = plain;
    bold.setBold(true);
    for (int index = 0; index < m_modes->count(); ++index) {
        const bool native = isNative(index);
        m_modes->setItemData(index, native ? bold : plain, Qt::FontRole);
        m_modes->setItemData(index, native ? QVariant() : QVariant(QColor(Qt::gray)), Qt::ForegroundRole);
        m_modes->setItemData(index, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    }
}
