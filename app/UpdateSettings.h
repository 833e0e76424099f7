#pragma once

#include "core/Setting.h"

// Where the program fetches its data files, feature switches, help pages and
// installer: the maker's site and the other servers, each a setting so a
// mirror or a local test server can stand in. An empty server setting means
// the built-in address.
class UpdateSettings : public SettingsGroup
{
    Q_OBJECT

public:
    static constexpr const char *defaultMakerSite = "https://www.quenbrysoftware.com/";

    using SettingsGroup::SettingsGroup;

    Setting<QString> makerSite{*this, "update_server_url", QString::fromLatin1(defaultMakerSite)};
    Setting<QString> lotwActivityServer{*this, "lotw_activity_server_url", QString()};
    Setting<QString> skccListServer{*this, "skcc_list_server_url", QString()};
    Setting<QString> eqslAgListServer{*this, "eqsl_ag_list_server_url", QString()};
    Setting<QString> masterScpServer{*this, "master_scp_server_url", QString()};
    // The installer's path on the maker's site.
    Setting<QString> installerPath{*this, "installer_download_path", QString()};
    // A file of extra authorities trusted for the update servers.
    Setting<QString> extraCaFile{*this, "update_server_ca_file", QString()};
    // The icon of the KML export's placemarks; empty: "pics/vlmr_kml.png" on
    // the maker's site.
    Setting<QString> kmlIconAddress{*this, "kml_icon_url", QString()};
    // Where the problem report is mailed; empty leaves the recipient to the operator.
    Setting<QString> supportAddress{*this, "support_email_address", QString()};

    // The maker's site, always ending in "/" (the built-in one when empty).
    QString makerSiteBase() const;
    // The base followed by the path of a file on the site.
    QString makerSiteUrl(const QString &relativePath) const;
    // The KML icon's address as the setting gives it.
    QString kmlIconUrl() const;
};
