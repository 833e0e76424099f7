#pragma once

#include "core/Setting.h"
#include "core/SettingsGroup.h"

// The addresses of the online logbooks' services: each is a setting, so a
// moved service (or a test's local stand-in) needs no new program.
class OnlineLogbookSettings : public SettingsGroup
{
public:
    using SettingsGroup::SettingsGroup;

    // The QRZ Logbook API: every insert, replace and fetch is a POST to it.
    Setting<QString> qrzLogbookApiUrl{*this, "qrz_logbook_api_url", QStringLiteral("https://logbook.qrz.com/api")};
};
