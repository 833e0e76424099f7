#pragma once

#include <QString>

// spotrelay's settings, in its own preference file (application
// "spotrelay"). The node password lives in the keychain, never in the file.
// The three service addresses are settings too, so a test or a mirror can
// stand in for a service.
struct SpotRelaySettings
{
    static constexpr const char *organisation = "quenbrysoftware";
    static constexpr const char *application = "spotrelay";
    // The keychain key of the node password.
    static constexpr const char *passwordKey = "spotrelay.password";

    QString dxcluster;
    QString port;
    QString callsign;
    QString password;
    bool reconnect = false;
    bool wsprnet = false;
    bool dxsummit = false;
    bool pota = false;
    bool skimmers = false;
    bool dxsexclusive = false;
    bool dark = false;
    QString potaHost = QStringLiteral("https://api.pota.app");
    QString dxsummitHost = QStringLiteral("http://www.dxsummit.fi");
    QString wsprnetHost = QStringLiteral("http://www.wsprnet.org");

    // A missing key reads as empty text or off. A password a former run left
    // in the file moves into the keychain.
    static SpotRelaySettings load();
    // Writes every setting; the password goes to the keychain when it changed.
    void save(const SpotRelaySettings &saved) const;
};
