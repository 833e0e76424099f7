#pragma once

#include "app/AppDXLabRadio.h"
#include "integration/wsjtx/ListenersHost.h"
#include "records/DXSpotObject.h"

#include <QPointer>
#include <memory>

class AppController;
class AppWsjtIntake;
class ListenersController;
class QCheckBox;
class QLabel;
class QLineEdit;

// The delegate's side of the network listeners: owns the listeners'
// controller (the WSJT-X listener, the wake-up listener, the DXLab-style
// command server), sets it in ControllerSet::listeners, drives it from the
// listen, log-ADIF and command-server boxes and the debug switch, shows its
// tool tips and failures, raises the main window for a wake-up, and flashes
// the cluster window's WSJT-X light on each Heartbeat. Its receiver
// (AppWsjtIntake) takes the decodes to the cluster controller and the logged
// contacts to the log. Main thread, apart
// from the Heartbeat.
class AppWsjtListener : public ListenersHost
{
public:
    explicit AppWsjtListener(AppController &app);
    ~AppWsjtListener() override;

    ListenersController &controller() const { return *m_controller; }
    AppWsjtIntake &intake() const { return *m_intake; }
    // The preferences' listen and command-server boxes and the WSJT-X
    // page's log-ADIF box.
    void attach(QCheckBox *listenBox, QCheckBox *logAdifBox, QCheckBox *dxlabServerBox);
    // The preferences' port field, and the label that says why a port was refused.
    void attachPortField(QLineEdit *portField, QLabel *portMessage);
    void setDebug(bool on);
    // Answers a WSJT-X spot through the instance that decoded it.
    void wsjtxReply(const DXSpotPtr &spot);

    // ListenersHost
    void wsjtxHeartbeat() override;
    bool wsjtListenBoxOn() const override;
    void setWsjtListenToolTip(const QString &text) override;
    void wsjtListenFailed(const QString &text) override;
    bool dxlabServerBoxOn() const override;
    void setDXLabServerToolTip(const QString &text) override;
    DXLabRadio &dxlabRadio() override { return m_dxlabRadio; }
    void bringUsFront() override;

private:
    AppController &m_app;
    AppDXLabRadio m_dxlabRadio;
    std::unique_ptr<ListenersController> m_controller;
    std::unique_ptr<AppWsjtIntake> m_intake;
    QPointer<QCheckBox> m_listenBox;
    QPointer<QCheckBox> m_dxlabServerBox;
};
