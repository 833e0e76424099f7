/*
 * Ties the WSJT-X and DXLab listeners to the preferences' controls and the main window. Clicks
 * travel from the boxes to the stored settings and on to ListenersController, which calls back
 * through the host overrides to read those settings and to show tool tips and failures. The
 * controller's decoder also feeds the AppWsjtIntake made here, so the intake is built after the
 * controller and must be gone before it. That order governs both the constructor and the
 * destructor.
 */
#include "app/AppWsjtListener.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/AppWsjtIntake.h"
#include "app/ControllerSet.h"
#include "app/MainWindow.h"
#include "integration/wsjtx/ListenersController.h"
#include "spots/cluster/NullClusterControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

AppWsjtListener::AppWsjtListener(AppController &app)
    : m_app(app)
    , m_dxlabRadio(app)
    , m_controller(std::make_unique<ListenersController>(app.settings().wsjt, app.settings().dxlab, *this))
{
    // The stored debug choice is applied before the intake is attached to the decoder.
    m_controller->decoder().setDebug(app.settings().general.wsjtDebug.value());
    m_intake = std::make_unique<AppWsjtIntake>(app, m_controller->decoder());
}

AppWsjtListener::~AppWsjtListener()
{
    // Cleared only if it still points at this object's controller; a different one placed there by
    // someone else is left alone.
    if (m_app.controllers().listeners == m_controller.get())
        m_app.controllers().listeners = nullptr;
    // The stop saves the call-to-grid cache through the receiver: it goes
    // after that.
    m_controller->stopListeningForWSJTX_UDP();
    // Released explicitly while the controller and its decoder still exist, since the intake was
    // built on that decoder and its queues may still be draining.
    m_intake.reset();
}

void AppWsjtListener::attach(QCheckBox *listenBox, QCheckBox *logAdifBox, QCheckBox *dxlabServerBox)
{
    m_listenBox = listenBox;
    m_dxlabServerBox = dxlabServerBox;
    AppSettings &settings = m_app.settings();
    if (listenBox) {
        // clicked fires for the operator's action but not for setChecked(), so setting a box from
        // code neither stores a setting nor starts a listener.
        QObject::connect(listenBox, &QCheckBox::clicked, listenBox, [this, &settings](bool on) {
            // Stored before the controller is told, because wsjtListenBoxOn() answers from the
            // setting and would otherwise still give the old state.
            settings.general.wsjtUdpBroadcasts.set(on);
            m_controller->UDPWSJTBroadcastsCheckboxChanged(on);
        });
    }
    if (logAdifBox) {
        // This box gets its starting state here; the other two are left as they were passed in.
        logAdifBox->setChecked(settings.wsjt.logAdif.value());
        QObject::connect(logAdifBox, &QCheckBox::clicked, logAdifBox, [this, &settings](bool on) {
            settings.wsjt.logAdif.set(on);
            m_controller->wsjtLogAdifCheckBoxChanged(on);
        });
    }
    // The preferences store the box's state themselves.
    if (dxlabServerBox) {
        QObject::connect(dxlabServerBox, &QCheckBox::clicked, dxlabServerBox,
                         [this](bool on) { m_controller->DXLabTCPServerCheckboxChanged(on); });
    }
}

void AppWsjtListener::attachPortField(QLineEdit *portField, QLabel *portMessage)
{
    if (!portField || !portMessage)
        return;
    // Shows the port that listenPort() derives from the stored value, which need not be the stored
    // value itself.
    portField->setText(QString::number(ListenersController::listenPort(m_app.settings().wsjt.udpPort.value())));
    QObject::connect(portField, &QLineEdit::editingFinished, portField, [this, portField, portMessage] {
        // The refused text stays in the field beside its reason, for the
        // operator to mend.
        const QString refusal = m_controller->wsjtPortFieldChanged(portField->text());
        // An empty refusal means the port was accepted; it clears and hides any reason left from
        // an earlier attempt.
        portMessage->setText(refusal);
        portMessage->setVisible(!refusal.isEmpty());
    });
}

void AppWsjtListener::setDebug(bool on) { m_controller->wsjtDebugCheckBoxChanged(on); }

void AppWsjtListener::wsjtxReply(const DXSpotPtr &spot)
{
    if (spot)
        m_controller->decoder().wsjtxReply(*spot);
}

void AppWsjtListener::wsjtxHeartbeat()
{
    // The cluster controller takes the flash to the main thread itself.
    orNull<NullClusterControl>(m_app.controllers().cluster).flashWSJTXHeartbeatBulb();
}

bool AppWsjtListener::wsjtListenBoxOn() const { return m_app.settings().general.wsjtUdpBroadcasts.value(); }

void AppWsjtListener::setWsjtListenToolTip(const QString &text)
{
    // Null before attach() and again once the box is destroyed, so a late tool tip is simply
    // dropped.
    if (m_listenBox)
        m_listenBox->setToolTip(text);
}

void AppWsjtListener::wsjtListenFailed(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

bool AppWsjtListener::dxlabServerBoxOn() const { return m_app.settings().general.dxlabTcpServer.value(); }

void AppWsjtListener::setDXLabServerToolTip(const QString &text)
{
    if (m_dxlabServerBox)
        m_dxlabServerBox->setToolTip(text);
}

void AppWsjtListener::bringUsFront() { m_app.bringUsFront(); }
