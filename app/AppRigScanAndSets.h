#pragma once

#include <memory>

class AppController;
class MyRadioController;
class SerialRadioLink;
class SerialVisualScanPort;

// The rig controller's band sweep and radio-set table, composed: the sweep
// gets the radio's serial port and hears from identification whether the
// radio can sweep; the table's menu item goes in the Window menu.
class AppRigScanAndSets
{
public:
    AppRigScanAndSets(AppController &app, MyRadioController &controller, SerialRadioLink &link);
    ~AppRigScanAndSets();

private:
    std::unique_ptr<SerialVisualScanPort> m_scanPort;
};
