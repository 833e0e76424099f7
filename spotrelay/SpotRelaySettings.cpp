/*
 * Keeps the settings in one preference file and the password in one keychain entry. load starts
 * from the struct's defaults and overwrites them with what is stored; save is given the last
 * written copy so it can tell whether the password changed. Both spell the same key names, and a
 * name changed in only one of them would lose that setting between runs.
 */
#include "spotrelay/SpotRelaySettings.h"

#include "platform/Keychain.h"

#include <QSettings>

namespace {

const QString passwordTitle = QStringLiteral("spotrelay cluster node password");

} // namespace

SpotRelaySettings SpotRelaySettings::load()
{
    QSettings file(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(organisation),
                   QLatin1String(application));
    SpotRelaySettings settings;
    settings.dxcluster = file.value(QStringLiteral("dxcluster")).toString();
    settings.port = file.value(QStringLiteral("port")).toString();
    settings.callsign = file.value(QStringLiteral("callsign")).toString();
    // Only the first pair names its type; the braces after it take that type. Pointers let one
    // loop fill every flag.
    for (auto [key, flag] : {std::pair{"reconnect", &settings.reconnect}, {"wsprnet", &settings.wsprnet},
                             {"dxsummit", &settings.dxsummit}, {"pota", &settings.pota},
                             {"skimmers", &settings.skimmers}, {"dxsexclusive", &settings.dxsexclusive},
                             {"dark", &settings.dark}})
        *flag = file.value(QLatin1String(key), false).toBool();
    // The current value serves as the fallback, so a missing key keeps the struct's default
    // address. A key stored as empty text does replace it.
    for (auto [key, host] : {std::pair{"pota_host", &settings.potaHost}, {"dxsummit_host", &settings.dxsummitHost},
                             {"wsprnet_host", &settings.wsprnetHost}})
        *host = file.value(QLatin1String(key), *host).toString();
    // Older copies kept the password as a plain preference: move it.
    const QString plain = file.value(QStringLiteral("password")).toString();
    // A plain password wins over the keychain for this run, whether or not the move succeeds. Its
    // file entry is removed here only after the keychain reports success.
    if (!plain.isEmpty()) {
        if (Keychain::savePrefToKeyChainWithKey(QLatin1String(passwordKey), plain, passwordTitle))
            file.remove(QStringLiteral("password"));
        settings.password = plain;
    } else {
        settings.password = Keychain::loadPrefFromKeyChainWithKey(QLatin1String(passwordKey)).value_or(QString());
    }
    return settings;
}

void SpotRelaySettings::save(const SpotRelaySettings &saved) const
{
    QSettings file(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(organisation),
                   QLatin1String(application));
    file.setValue(QStringLiteral("dxcluster"), dxcluster);
    file.setValue(QStringLiteral("port"), port);
    file.setValue(QStringLiteral("callsign"), callsign);
    for (auto [key, flag] : {std::pair{"reconnect", reconnect}, {"wsprnet", wsprnet}, {"dxsummit", dxsummit},
                             {"pota", pota}, {"skimmers", skimmers}, {"dxsexclusive", dxsexclusive}, {"dark", dark}})
        file.setValue(QLatin1String(key), flag);
    file.setValue(QStringLiteral("pota_host"), potaHost);
    file.setValue(QStringLiteral("dxsummit_host"), dxsummitHost);
    file.setValue(QStringLiteral("wsprnet_host"), wsprnetHost);
    file.remove(QStringLiteral("password"));
    // An unchanged password leaves the keychain alone. Going from "abc" to empty deletes the entry
    // instead of storing an empty one.
    if (password != saved.password) {
        if (password.isEmpty())
            Keychain::deleteKeychainValue(QLatin1String(passwordKey));
        else
            Keychain::savePrefToKeyChainWithKey(QLatin1String(passwordKey), password, passwordTitle);
    }
}
