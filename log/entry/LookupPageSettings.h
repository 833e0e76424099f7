#pragma once

#include "core/Setting.h"
#include "core/SettingsGroup.h"

// The web hosts of the pages the lookup buttons open: the callbooks' station
// pages, the sign-up pages of the callbooks and online logbooks, the weather
// services' credits and the web map. Each is a setting, so a moved service
// (or a test's local stand-in) needs no new program. A value may be a host
// alone, asked over https, or a whole address ("http://127.0.0.1:8080").
// Read from the store at each use: the pages always take the newest value.
class LookupPageSettings : public SettingsGroup
{
public:
    using SettingsGroup::SettingsGroup;

    // Shared with the QRZ XML client's account check.
    Setting<QString> qrzWebHost{*this, "lookupservice_qrz_web_host", QStringLiteral("www.qrz.com"),
                                SettingReads::fromStore};
    Setting<QString> hamCallWebHost{*this, "lookupservice_hamcall_web_host", QStringLiteral("hamcall.net"),
                                    SettingReads::fromStore};
    Setting<QString> hamQTHWebHost{*this, "lookupservice_hamqth_web_host", QStringLiteral("www.hamqth.com"),
                                   SettingReads::fromStore};
    Setting<QString> qrzCQWebHost{*this, "lookupservice_qrzcq_web_host", QStringLiteral("www.qrzcq.com"),
                                  SettingReads::fromStore};
    Setting<QString> tarnlicWebHost{*this, "lookupservice_tarnlic_web_host", QStringLiteral("www.tarnlic.com"),
                                    SettingReads::fromStore};
    Setting<QString> clubLogWebHost{*this, "clublog_web_host", QStringLiteral("clublog.org"),
                                    SettingReads::fromStore};
    Setting<QString> eQSLWebHost{*this, "eqsl_web_host", QStringLiteral("www.eqsl.cc"), SettingReads::fromStore};
    Setting<QString> lotwWebHost{*this, "lotw_web_host", QStringLiteral("lotw.arrl.org"), SettingReads::fromStore};
    Setting<QString> hrdLogWebHost{*this, "hrdlog_web_host", QStringLiteral("www.hrdlog.net"),
                                   SettingReads::fromStore};
    Setting<QString> darkSkyWebHost{*this, "darksky_web_host", QStringLiteral("darksky.net"),
                                    SettingReads::fromStore};
    Setting<QString> worldWeatherWebHost{*this, "worldweatheronline_web_host",
                                         QStringLiteral("www.worldweatheronline.com"), SettingReads::fromStore};
    Setting<QString> openWeatherWebHost{*this, "openweather_web_host", QStringLiteral("openweathermap.org"),
                                        SettingReads::fromStore};
    Setting<QString> weatherAPIWebHost{*this, "weatherapi_web_host", QStringLiteral("www.weatherapi.com"),
                                       SettingReads::fromStore};
    // The web map: its "/maps" page shows a position.
    Setting<QString> webMapHost{*this, "web_map_host", QStringLiteral("www.google.com"), SettingReads::fromStore};
};
