#pragma once

#include <QAction>
#include <QPointer>
#include <memory>

class AppController;
class KenwoodCommandSet;
class YaesuFiveByteCommandSet;
class YaesuTextCommandSet;
class RadioFamilyCommandSets;
class MyRadioController;
class NullRadioConnectionChecks;
class PortRouter;
class RigServices;
class SerialRadioLink;

// The delegate's side of the rig controller: makes it with its rig window,
// mode mapping and radio transport (the serial port and the port router),
// sets it in the controller set, and adds the Window menu's items that show
// the rig window and switch the radio sets.
class AppRig
{
public:
    explicit AppRig(AppController &app);
    ~AppRig();

    MyRadioController &controller() const { return *m_controller; }
    PortRouter &portRouter() const { return *m_router; }

    // The folder the port router's FIFOs live in; "/tmp" unless set.
    static constexpr const char *routerFolderKey = "microham_router_folder";

private:
    void addMenuItems();

    AppController &m_app;
    std::unique_ptr<PortRouter> m_router;
    std::unique_ptr<RigServices> m_services;
    std::unique_ptr<NullRadioConnectionChecks> m_connections;
    std::shared_ptr<MyRadioController *> m_rigHandle;
    std::unique_ptr<MyRadioController> m_controller;
    std::unique_ptr<SerialRadioLink> m_link;
    std::unique_ptr<KenwoodCommandSet> m_kenwood;
    std::unique_ptr<YaesuTextCommandSet> m_yaesuText;
    std::unique_ptr<YaesuFiveByteCommandSet> m_yaesuFiveByte;
    // Each radio family's commands, chosen by the identified model.
    std::unique_ptr<RadioFamilyCommandSets> m_families;
    QPointer<QAction> m_windowMenuItem; // in the main window's menu, which may go first
    QPointer<QAction> m_radioSetMenuItem;
};
