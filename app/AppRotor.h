#pragma once

#include "core/ConnectionNews.h"
#include "rotor/RotorHost.h"

#include <QPointer>
#include <memory>

class AppController;
class MyRotorController;
class QAction;
class RotorBearingSlider;
class RotorPanel;
class RotorPrefsPage;
class RotorSettings;

// The delegate's side of the rotor controller: makes it with its settings,
// sets it in the controller set, puts the rotor panel in the radio and rotor
// tab view and the Rotor page in the preferences window, ties the entry
// panel's beam buttons and the Rotor menu to it, and answers its host calls
// (compass and maps, UDP reports, notifications).
class AppRotor : public RotorHost
{
public:
    explicit AppRotor(AppController &app);
    ~AppRotor() override;

    MyRotorController &controller() const { return *m_controller; }

    void displayRotor(double azimuth, double elevation) override;
    void udpRotorStatusReport(const QString &status) override;
    void udpRotorReport(double bearing, bool longPath, double distance) override;
    void showNotification(const QString &title, const QString &informativeText) override;
    QString distanceString(double kilometres) const override;
    QString currentBand() const override;
    double stationLatitude() const override;
    double stationLongitude() const override;
    void compassBeam(double bearing) override;
    QFont myHelvetica(int size) const override;
    bool floatBearingDisplay() const override;
    void bearingPanelClosed() override;
    QByteArray bearingPanelFrame() const override;
    void saveBearingPanelFrame(const QByteArray &frame) override;
    void beep() override;

    // The preferences window's Rotor page is its fourth: the problem report
    // pictures it as "rotor settings.png".
    static constexpr int prefsPageIndex = 3;

private:
    void addToMainWindow();
    void addMenuItems();
    void addToolBarSlider();
    void enableBeamControls(bool enabled);

    AppController &m_app;
    // The rotor's connects and disconnects, for the main window's status line
    // (made before the controller, so it outlives it).
    ConnectionNews m_connectionNews{QStringLiteral("Rotor")};
    std::unique_ptr<RotorSettings> m_settings;
    std::unique_ptr<MyRotorController> m_controller;
    QPointer<RotorPanel> m_panel;
    QPointer<RotorPrefsPage> m_prefsPage;
    QPointer<RotorBearingSlider> m_toolBarSlider;
    QPointer<QAction> beam_menu_item;
    QPointer<QAction> long_path_menu_item;
    QPointer<QAction> beam_stop_menu_item;
};
