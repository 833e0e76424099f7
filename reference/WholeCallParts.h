#pragma once

#include <QString>
#include <QStringList>

// A whole call as the DXCC resolution reads it: the base call, the part that
// precedes it (a location prefix: "F/" in F/DL1ABC) and the parts that follow
// it (marks such as "/P", call-area digits, country suffixes, prefixes). Parts
// are split at "/" and "-" as the call-sign rules split them; empty parts
// ("K1ABC//P", a lone "/") are dropped, and the base call is chosen among the
// rest by those rules.
class WholeCallParts
{
public:
    explicit WholeCallParts(const QString &call);

    // Empty when the call holds no non-empty part.
    const QString &baseCall() const { return m_baseCall; }
    // Empty when nothing precedes the base call.
    const QString &precedingPart() const { return m_precedingPart; }
    const QStringList &followingParts() const { return m_followingParts; }

    // A following part that names a kind of operation, not a place: portable,
    // mobile, QRP and the other rejected marks, maritime and aeronautical
    // mobile.
    static bool isOperationMark(const QString &part);
    // True when some following part is "MM" or "AM": the station is at sea or
    // in the air, in no entity.
    bool hasVoidMark() const;
    // The call rebuilt without the operation marks at its end, one mark fewer
    // at a time, longest first ("R9OM/5/P/QRP" gives "R9OM/5/P", then
    // "R9OM/5"); listed calls may carry some of their marks.
    QStringList withoutTrailingOperationMarks() const;

private:
    QStringList m_parts;
    qsizetype m_baseIndex = -1;
    QString m_baseCall;
    QString m_precedingPart;
    QStringList m_followingParts;
};
