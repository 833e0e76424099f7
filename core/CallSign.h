#pragma once

#include <QString>

// The shared rules for splitting, cleaning and judging call signs.
//
// A combined call is a base call with a prefix part and/or a suffix part,
// separated by "/" (some sources write "-"): "EA8/ABCDEF/P". Its parts are the
// pieces between the separators; they keep their case and may be empty. None
// of these functions changes its argument or upper-cases unless it says so.
class CallSign
{
public:
    // True when the part carries no DXCC meaning: empty, holding "?",
    // beginning with "Q" (QRP and friends), or one of the rejected prefixes
    // (compared upper-cased against the entries as stored).
    static bool nonIdentifyingPrefix(const QString &part);
    static bool nonIdentifyingPrefix(QStringView part);

    // The earlier form of nonIdentifyingPrefix: its own built-in set, and
    // all-digit parts also count as carrying no meaning.
    static bool nonIdentifyingPrefixOld(const QString &part);

    // True when the call holds "/" or "-".
    static bool hasPrefixOrSuffix(const QString &call);
    static QString dashToSlash(const QString &call);

    // The base call of a combined call; the call itself when it has no parts.
    static QString getBaseCall(const QString &call);

    // The prefix or suffix part that may carry DXCC meaning; always a part
    // other than the one getBaseCall picks, or empty when there is none.
    static QString getPrefixOrSuffixCall(const QString &call);
    // Both of the above from one reading of the call; either may be null.
    static void splitCall(const QString &call, QString *base, QString *prefixOrSuffix);
    // The same parts as views into the call, which must outlive them.
    static void splitCallViews(const QString &call, QStringView *base, QStringView *prefixOrSuffix);

    // True for maritime ("MM") or aeronautical ("AM") mobile marks, any case.
    static bool voidPrefix(const QString &part);

    // True when a one-letter suffix makes a separate entity of the prefix it
    // follows (SV/A, FR/G, FT/W, ZK1/N...). The prefix is compared with case.
    static bool legalCountrySuffixFor(const QString &suffix, const QString &prefixOrCall);

    // True when a one-digit suffix moves a Russian station to another call
    // area (UA.../9). The prefix is compared with case.
    static bool legalZoneModifierFor(const QString &suffix, const QString &prefixOrCall);

    // True when the text is acceptable as a call sign: 3 to 32 characters,
    // no leading upper-case "Q", only letters, marks, digits and " -/@.".
    static bool legalQBCallSignString(const QString &call);

    // True when the call is one item of the comma-separated list, ignoring
    // case and blanks around the items.
    static bool containsCallSignComma(const QString &list, const QString &call);

    // A typed call without junk at its ends, upper-cased; inner "/" stays.
    static QString cleanUpCall(const QString &call);

    // The call with everything but ASCII letters, digits, "/", "-" and "#"
    // removed; case unchanged.
    static QString cleanCombinedCallSign(const QString &call);

    // A spotter call without the "-" and "#" marks skimmers add at its ends.
    static QString cleanUpSkimmer(const QString &call);
};
