#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The prefixes by which award references in spot comments are known, one set
// per programme. A reference counts only when its prefix is in its
// programme's set, so a comment's "EU-005" or "G/LD-001" is told apart from
// any other word with a dash. Members are compared exactly as written.
class SigPrefixTable
{
public:
    static constexpr const char *fileName = "sig_prefixes.dat";
    // Where the built-in table's country codes ship.
    static constexpr const char *countryCodesFileName = "country_codes.dat";

    // Continent codes: "EU" of EU-005.
    QSet<QString> iota;
    // Association and region: "W7W/LC" of W7W/LC-012.
    QSet<QString> sota;
    // Country codes: "US" of US-1234; the WCA and DCI references use them too.
    QSet<QString> pota;
    // Programme prefixes ending in "FF"; they also keep a WWFF reference from
    // being read as a park.
    QSet<QString> wwff;

    // The table of a "sig_prefixes.dat" text: a line beginning "IOTA",
    // "SOTA", "POTA" or "WWFF" holds that programme's whole list, TAB
    // separated after the keyword (the last such line wins); "//" lines,
    // empty lines and any other line are skipped. A programme without a line
    // has an empty set.
    static SigPrefixTable fromFileText(const QString &text);
    // The table built into the program: the seven continents and the given
    // country codes; SOTA and WWFF wait for a "sig_prefixes.dat".
    static SigPrefixTable builtIn(const QStringList &countryCodes);
    // The codes of a country-code file: one per line, "//" lines skipped.
    static QStringList countryCodesFromText(const QString &text);

    // "iota:%d sota:%d pota:%d wwff:%d", as the load lines report the sizes.
    QString sizesText() const;
};
