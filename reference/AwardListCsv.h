#pragma once

#include <QString>
#include <QStringList>

// The comma-separated lines of the POTA and SOTA lists. Quoted fields may
// hold commas: in up to ten passes, the first quoted stretch of the line (at
// least one character between the quotes) has its commas turned into "|"
// and loses its quotes. An empty quoted field stops the passes there, so the
// quoted fields after it keep their quotes and split at their commas.
class AwardListCsv
{
public:
    static constexpr int maxQuotePasses = 10;

    static QString unquoted(const QString &line);
    // The line's columns after unquoting; columns are not trimmed.
    static QStringList columns(const QString &line);
    // True when the line holds the word reference in double quotes, any case.
    static bool isParksHeader(const QString &line);
};
