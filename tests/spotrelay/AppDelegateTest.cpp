// spotrelay's start: auto-connect by its settings, and the node password kept
// out of the settings file.

#include "spotrelay/AppDelegate.h"
#include "spotrelay/VellumarLink.h"
#include "tests/spotrelay/SignalRecorder.h"
#include "tests/support/FakeSecretStore.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Stands for a main program that is not running, so the delegate can start without a bus.
class AbsentVellumar : public VellumarLink
{
public:
    bool appIsRunning(QString *) override { return false; }
    void postNotification(const QString &, const QVariantMap &) override {}
    QString processSpot(const QString &) override { return QString(); }
};

// Returned by value although a QSettings cannot be copied: the object is built directly in the
// caller, so this has to stay a single return expression.
QSettings settingsFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(SpotRelaySettings::organisation),
                     QLatin1String(SpotRelaySettings::application));
}

void writeSettings(const QVariantMap &values)
{
    QSettings file(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(SpotRelaySettings::organisation),
                   QLatin1String(SpotRelaySettings::application));
    // Emptied first so that no key of an earlier case, such as the port, carries over. The values
    // are written out at the latest when the local object is destroyed, before a delegate reads
    // them.
    file.clear();
    for (auto value = values.begin(); value != values.end(); ++value)
        file.setValue(value.key(), value.value());
}

} // namespace

// The cases differ in what the user sees: a missing call stops the connection silently, while the
// unticked box is echoed as a reason.
TEST(AppDelegate, AutoConnectsOnlyWithItsBoxAHostAndACall)
{
    FakeSecretStore secrets;
    AbsentVellumar link;
    struct Case
    {
        QVariantMap settings;
        QStringList echoes;
        bool connected;
    };
    const QList<Case> cases = {
        {{{"reconnect", true}, {"dxcluster", "127.0.0.1"}, {"callsign", ""}}, {}, false},
        {{{"reconnect", false}, {"dxcluster", "127.0.0.1"}, {"callsign", "N0CALL"}}, {"Auto Connect is disabled"}, false},
        {{{"reconnect", true}, {"dxcluster", "127.0.0.1"}, {"callsign", "N0CALL"}, {"port", "1"}},
         {"openTelnetConnection"}, true},
    };
    for (const Case &test : cases) {
        // Has to come before the delegate is created, which works from the stored settings.
        writeSettings(test.settings);
        AppDelegate delegate(link);
        // Connected before the launch call, because the echoes are sent during it.
        SignalRecorder echoes(&delegate, &AppDelegate::echo);
        delegate.applicationDidFinishLaunching();
        QStringList shown;
        for (const QVariantList &echo : echoes)
            shown.append(echo.at(0).toString());
        EXPECT_EQ(shown, test.echoes) << test.settings.value("reconnect").toBool();
        // Read straight after launch, without waiting for a node to answer.
        EXPECT_EQ(delegate.telnet().isOpen(), test.connected);
    }
}

TEST(AppDelegate, KeepsTheNodePasswordInTheKeychain)
{
    // Not handed to the delegate: it only has to exist first, and its items then show what the
    // program stored.
    FakeSecretStore secrets;
    AbsentVellumar link;
    // An older copy left it in the file.
    writeSettings({{"password", "s3cret"}, {"callsign", "N0CALL"}});
    AppDelegate delegate(link);
    delegate.applicationDidFinishLaunching();
    // Starting up moves the password: still present in memory, now in the secret store, gone from
    // the file.
    EXPECT_EQ(delegate.settings().password, QStringLiteral("s3cret"));
    EXPECT_EQ(secrets.items.value(QLatin1String(SpotRelaySettings::passwordKey)), QStringLiteral("s3cret"));
    EXPECT_FALSE(settingsFile().contains(QStringLiteral("password")));

    // Edits a copy, so the delegate's own settings change only through settingsEdited.
    SpotRelaySettings edited = delegate.settings();
    edited.password = QStringLiteral("n3w");
    edited.pota = true;
    delegate.settingsEdited(edited, true);
    EXPECT_EQ(secrets.items.value(QLatin1String(SpotRelaySettings::passwordKey)), QStringLiteral("n3w"));
    EXPECT_TRUE(settingsFile().value(QStringLiteral("pota")).toBool());
    EXPECT_FALSE(settingsFile().contains(QStringLiteral("password")));
    // The file no longer has the password, so a fresh load has to fetch it from the secret store.
    EXPECT_EQ(SpotRelaySettings::load().password, QStringLiteral("n3w"));
}
