#pragma once

#include <QString>

// The maker's web site, base of every file the program fetches from it. A
// setting (the one the data-file updater reads too), so a mirror or a local
// test server can stand in for it.
class MakerSite
{
public:
    static constexpr const char *preferenceKey = "update_server_url";
    static constexpr const char *defaultBase = "https://www.quenbrysoftware.com/";

    // The base address, always ending in "/".
    static QString baseUrl();
    // The base followed by the path of a file on the site.
    static QString urlFor(const QString &relativePath);
};
