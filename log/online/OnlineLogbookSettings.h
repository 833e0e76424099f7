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
    // The Club Log server: its "/realtime.php", "/putlogs.php" and
    // "/delete.php" take the uploads and deletes.
    Setting<QString> clubLogServerUrl{*this, "club_log_server_url", QStringLiteral("https://clublog.org")};
    // The program's Club Log application key, sent in every request's "api"
    // field and never logged.
    Setting<QString> clubLogApiKey{*this, "club_log_api_key",
                                   QStringLiteral("5c2e9b07f4a16d38e0b5c92f71a4e6d03b8f2c19")};
    // The eQSL server: "/qslcard/importADIF.cfm" takes uploads,
    // "/qslcard/DownloadInBox.cfm" prepares the inbox and "/downloadedfiles"
    // holds the prepared files. Its requests carry the user name and
    // password in the address, so they are sent over https only.
    Setting<QString> eqslServerUrl{*this, "eqsl_server_url", QStringLiteral("https://www.eqsl.cc")};
    // The HRDLOG server: "/NewEntry.aspx" takes inserts, updates and deletes,
    // "/OnAir.aspx" the on-air report.
    // The LoTW server: "/lotwuser/lotwreport.adi" answers the confirmation
    // report. The request carries the web account in its query, so it is
    // sent over https only.
    Setting<QString> lotwServerUrl{*this, "lotw_server_url", QStringLiteral("https://lotw.arrl.org")};
    // The switches placed before "-c" on every tqsl run (split into words;
    // no shell reads them). Used only when stored.
    Setting<QString> tqslCommandLineSwitches{*this, "tqsl_command_line_switches", QStringLiteral("-d -u -a all -x")};
    Setting<QString> hrdLogServerUrl{*this, "hrdlog_server_url", QStringLiteral("https://robot.hrdlog.net")};
};
