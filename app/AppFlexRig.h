#pragma once

#include <memory>

class AppController;
class FlexCommandSet;
class FlexRadioBinding;
class MyRadioController;
class RadioFamilyCommandSets;
class RadioFlexPort;

// The rig's FlexRadio family (port type 2): the binding to the SDR
// connection's slices and GUI clients, the family's commands, the rig
// window's VFO pop-up, what the controller's GUI-client choice and debug
// switch reach of the open radio, and discovery's list in the port pop-up.
// Made by AppRig once the controller and the family table exist.
class AppFlexRig
{
public:
    AppFlexRig(AppController &app, MyRadioController &controller, RadioFamilyCommandSets &families);
    ~AppFlexRig();
    AppFlexRig(const AppFlexRig &) = delete;
    AppFlexRig &operator=(const AppFlexRig &) = delete;

    FlexRadioBinding &binding() const { return *m_binding; }
    FlexCommandSet &commands() const { return *m_commands; }

private:
    void fillOpeners();
    void connectPopUps();

    AppController &m_app;
    MyRadioController &m_controller;
    std::unique_ptr<RadioFlexPort> m_port;
    std::unique_ptr<FlexRadioBinding> m_binding;
    std::unique_ptr<FlexCommandSet> m_commands;
    int m_discoveryObserver = 0;
};
