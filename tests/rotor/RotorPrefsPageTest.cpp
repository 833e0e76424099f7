/*
 * Builds the rotor settings page on a controller with a made-up list of ports, then works its
 * widgets as an operator would. Each step checks the chain from widget to stored setting and, for
 * the driver, on to the controller. The widgets' signals are emitted by hand, because Qt sends
 * activated and editingFinished for user actions and not for changes made by code.
 */
#include "rotor/RotorPrefsPage.h"

#include "rotor/MyRotorController.h"
#include "rotor/RotorDrivers.h"
#include "tests/rotor/RotorTestPeers.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(RotorPrefsPage, StoresWhatTheOperatorPicksAndForgetsStaleTitles)
{
    RotorSettings settings;
    resetRotorSettings(settings);
    // Neither name is on offer any more. Both are stored before the page is built, so that it
    // meets them when it fills its lists.
    settings.driverName.set(QStringLiteral("A rotor long gone"));
    settings.portName.set(QStringLiteral("/dev/ttyGONE"));
    RecordingRotorHost host;
    FastTiming timing(0.05);
    MyRotorController::Services services;
    services.settings = &settings;
    services.host = &host;
    services.timing = &timing;
    // Stands in for the search of the machine's ports, so the result does not depend on what is
    // plugged in.
    services.findPorts = [] { return QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")}; };
    MyRotorController controller(std::move(services));
    RotorPrefsPage page(controller, settings);

    auto *driver = page.findChild<QComboBox *>(QStringLiteral("rotorDriverPopUp"));
    auto *port = page.findChild<QComboBox *>(QStringLiteral("rotorPortNamePopUp"));
    auto *baud = page.findChild<QComboBox *>(QStringLiteral("rotorBaudPopUp"));
    ASSERT_TRUE(driver && port && baud);
    // A stored title that is not in the list falls back to the first entry.
    EXPECT_EQ(driver->currentText(), QStringLiteral("No Rotor"));
    EXPECT_EQ(port->currentText(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(baud->currentText(), QStringLiteral("9600"));

    driver->setCurrentIndex(4);
    emit driver->activated(4);
    EXPECT_EQ(settings.driverName.value(), QStringLiteral("Yaesu GS-232"));
    // The port that is gone has been replaced in the settings by the one shown, not just on the
    // page.
    EXPECT_EQ(settings.portName.value(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(controller.driverIndex(), 4);

    // The rotctld port type picks the rotctld driver, as the rig page picks
    // its Hamlib model; another port type keeps the driver chosen.
    auto *portType = page.findChild<QComboBox *>(QStringLiteral("rotorPortTypePopUp"));
    ASSERT_TRUE(portType);
    portType->setCurrentIndex(1);
    emit portType->activated(1);
    EXPECT_EQ(driver->currentText(), QStringLiteral("Hamlib rotctld"));
    EXPECT_EQ(settings.driverName.value(), QStringLiteral("Hamlib rotctld"));
    EXPECT_EQ(controller.driverIndex(), RotorDrivers::rotctld);
    // Leaving the rotctld port type does not bring back the earlier driver.
    portType->setCurrentIndex(2);
    emit portType->activated(2);
    EXPECT_EQ(driver->currentText(), QStringLiteral("Hamlib rotctld"));
    EXPECT_EQ(RotorDrivers::driverForPortType(0, 4), 4);
    EXPECT_EQ(RotorDrivers::driverForPortType(1, 0), RotorDrivers::rotctld);

    auto *offset40 = page.findChild<QLineEdit *>(QStringLiteral("offset40MTextField"));
    auto *offset30 = page.findChild<QLineEdit *>(QStringLiteral("offset30MTextField"));
    ASSERT_TRUE(offset40 && offset30);
    offset40->setText(QStringLiteral("12"));
    emit offset40->editingFinished();
    EXPECT_EQ(settings.bandOffset(3).value(), QStringLiteral("12"));
    // Finishing one offset field must not write the others: 30M, the next band in the list, still
    // has nothing stored.
    EXPECT_FALSE(settings.bandOffset(4).isStored());
    resetRotorSettings(settings);
}
