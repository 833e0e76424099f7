#pragma once

#include "records/DXSpotObject.h"
#include "reference/PublishedValue.h"
#include "spots/intake/SigPrefixTable.h"

#include <QString>
#include <QStringView>
#include <memory>

class ClusterParserHost;

// Turns one DX-cluster "DX de" line into a spot record. The line is read by
// fixed column windows (spotter, frequency in kHz, call, comment, cluster
// flag, time), never split into words, so a comment full of colons or digits
// cannot shift the other fields. One parser serves the whole run and any
// number of threads at once: it keeps no state between lines, only the sig
// prefix table by which award references are known, which a reload builds
// aside and swaps in whole while parses go on.
//
// Time comes from the program's Clock, taken once per line. Each thread keeps
// the last date-times it built, a memo of the instant alone that changes no
// result.
class QBClusterParser
{
public:
    // The sig prefix table is loaded before the constructor returns.
    explicit QBClusterParser(const ClusterParserHost &host);

    // The spot of one cluster line, filled and ready for the intake, or null
    // when the line is no spot. The entry the cluster session calls.
    std::shared_ptr<DXSpotObject> parseLine(const QString &line, qint16 spotOrigin) const;
    // Fills the spot from the line; false when the line is refused, and then
    // the spot may be partly written and is to be dropped.
    bool parseDxclusterString(const QString &line, DXSpotObject *spot, qint16 spotOrigin) const;

    // The listening frequency a comment announces ("UP 2", "QSX 14.195",
    // "DOWN5" ...), inside the band limits; false, nothing written, when none.
    bool parseQSX(const QString &comments, double spotMhz, double bandLowerLimit, double bandUpperLimit,
                  double defSplitMHzRel, double *qsxMhzPtr) const;
    // One value beside a split keyword: an offset in kHz (or Hz when
    // isHertz), or an absolute frequency in kHz or MHz.
    bool parseSplitValue(QStringView value, double spotMhz, bool addValue, bool isHertz,
                         double *splitMhzPtr) const;

    // Award references in the comment (IOTA, SOTA, POTA, WWFF, WCA, DCI) into
    // their spot fields, with a summit's or park's position; a field already
    // filled is kept. debug is not consulted.
    void parseSigs(const QString &comments, DXSpotObject *spot, bool debug) const;

    // Rebuilds the sig prefix table from "sig_prefixes.dat" (data folder,
    // then the shipped data files), else from the built-in table; a read
    // error also tells the operator.
    void loadSigPrefixes();
    // The built-in table in place of the current one.
    void factorySigPrefixes();
    SigPrefixTable sigPrefixes() const { return *m_sigPrefixes.load(); }

    // The separators of a comment's words: space , _ : ; ! ?
    // Inline: every character of every comment is tested.
    static bool isTokenSeparator(QChar c)
    {
        switch (c.unicode()) {
        case u' ': case u',': case u'_': case u':': case u';': case u'!': case u'?':
            return true;
        default:
            return false;
        }
    }

    // The spotted call as the time log lines show it.
    static constexpr int loggedCallWidth = 10;
    // A spot line is at least this long; anything shorter is a fragment.
    static constexpr int minimumLineLength = 75;

private:
    void takeBandAndMode(DXSpotObject &spot) const;
    void takeSplit(DXSpotObject &spot) const;
    static void takeTime(DXSpotObject &spot, const QString &line, const QDateTime &now);
    void takeSummitPosition(DXSpotObject &spot) const;
    void takeParkPosition(DXSpotObject &spot) const;
    QStringList builtInCountryCodes() const;

    const ClusterParserHost &m_host;
    PublishedValue<SigPrefixTable> m_sigPrefixes;
};
