#include "rig/core/RigWindow.h"

#include "rig/core/PopUpButton.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

// The window's side of a connection change. The mode pop-up stays usable
// with the radio off: a mode chosen then goes to the log entry.
void RigWindow::showConnectionLook(const ConnectionLook &look)
{
    enableRadioControls(look.connected);
    m_modes->setEnabled(true);
    m_poll->setEnabled(look.connected);
    m_echo->setEnabled(look.connected);
    m_secondReceiver->setEnabled(look.connected);
    m_vfo->setEnabled(look.connected);
    m_split->setEnabled(look.connected && look.split);
    m_connected->setText(look.connected ? tr("YES") : tr("NO"));
    emit connectedShown(look.connected);
    if (look.connected) {
        m_secondReceiver->setVisible(look.secondReceiver);
    } else {
        m_secondReceiver->hide();
        m_visualScan->hide();
        m_sMeter->setValue(0);
    }
    emit tuningControlsEnabled(look.connected, look.connected && look.volumeAndSquelch);
}

void RigWindow::showTciVersionField(bool shown) { m_tciVersion->setVisible(shown); }
