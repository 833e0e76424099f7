#pragma once

#include "spots/cluster/DXCluster.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The node list, read from "dxclusters.dat": the operator's own copy in the
// log folder wins over the downloaded one in the data folder, which wins over
// a shipped one. The file has no comment syntax: every line of six characters
// or more is offered, and a line that cannot be split is offered all the same
// (connecting to it then says it is invalid).
class ClusterNodeList
{
public:
    static constexpr const char *fileName = "dxclusters.dat";
    // Titled like a node but never one: the choice before any list is read.
    static constexpr const char *placeholderTitle = "DXCluster";
    static constexpr qsizetype shortestLine = 6;
    // A node list is a few hundred lines; anything far larger is not one.
    static constexpr qint64 largestFile = 4 * 1024 * 1024;

    // The first readable file of the folders, in order, that names at least
    // one node; empty when none does.
    static QString findFile(const QStringList &folders);

    // Reads the file; a missing or unreadable file leaves only the placeholder.
    void load(const QString &path);
    // Builds the list from the file's text (LF lines, CR before LF tolerated).
    void loadText(const QString &text);

    // The pop-up's titles, the placeholder first.
    const QStringList &titles() const { return m_titles; }
    const QList<DXCluster> &records() const { return m_records; }
    // Node by its host in upper case; the later line wins.
    const QHash<QString, DXCluster> &dxclusterDictionary() const { return m_dictionary; }
    // Lines listed (the placeholder not counted).
    int count() const { return int(m_titles.size()) - 1; }
    // When the file read was last changed; invalid when unknown.
    const QDateTime &fileTime() const { return m_fileTime; }
    // "yyyy-MM-dd HH:mm:ss" in local time, or empty.
    QString versionText() const;

    // The first title containing the node call (ignoring case); 0, the
    // placeholder, for an empty call or one no title contains.
    int indexForNodeCall(const QString &nodeCall) const;

private:
    static bool holdsANode(const QString &path);
    void clear();

    QStringList m_titles{QString::fromLatin1(placeholderTitle)};
    QList<DXCluster> m_records;
    QHash<QString, DXCluster> m_dictionary;
    QDateTime m_fileTime;
};
