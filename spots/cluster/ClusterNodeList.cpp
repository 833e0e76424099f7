/*
 * Turns the text of a node list into pop-up titles, parsed records and a lookup by host. findFile
 * picks a path by trial-parsing each candidate into a scratch list; load then reads the chosen
 * file and passes its text to loadText, which starts from a cleared list. Titles and records do
 * not run parallel: the titles begin with the placeholder and also keep lines that gave no record,
 * so an index into one must not be used on the other.
 */
#include "spots/cluster/ClusterNodeList.h"

#include "core/ClusterParsers.h"
#include "platform/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

QString ClusterNodeList::findFile(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QFileInfo info(folder + QLatin1Char('/') + QLatin1String(fileName));
        if (!info.isFile() || !info.isReadable())
            continue;
        // A damaged download (an error page, junk) would fill the pop-up with
        // garbage and hide the next folder's good list.
        if (!holdsANode(info.filePath())) {
            debugLog(QStringLiteral("loadDXClusters:%1 refused: no line names a node").arg(info.filePath()));
            continue;
        }
        return info.filePath();
    }
    return QString();
}

bool ClusterNodeList::holdsANode(const QString &path)
{
    QFile file(path);
    if (file.size() > largestFile || !file.open(QIODevice::ReadOnly))
        return false;
    // A host name or an IPv4 address: labels of letters, digits and inner
    // hyphens, joined by dots.
    static const QRegularExpression hostShape(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    ClusterNodeList list;
    list.loadText(QString::fromUtf8(file.readAll()));
    return std::any_of(list.records().cbegin(), list.records().cend(),
                       [](const DXCluster &node) { return hostShape.match(node.hostName).hasMatch(); });
}

void ClusterNodeList::clear()
{
    m_titles = QStringList{QString::fromLatin1(placeholderTitle)};
    m_records.clear();
    m_dictionary.clear();
    m_fileTime = QDateTime();
}

void ClusterNodeList::load(const QString &path)
{
    // Cleared before the file is tried, so a failed read cannot leave the previous list standing.
    clear();
    QFile file(path);
    if (path.isEmpty() || file.size() > largestFile || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    loadText(text);
    // Set after loadText, whose own clear() would wipe the time again.
    m_fileTime = QFileInfo(path).lastModified();
}

void ClusterNodeList::loadText(const QString &text)
{
    clear();
    for (QString line : text.split(QLatin1Char('\n'))) {
        // The CR goes before the length test, so "abcde" with a CR counts as five characters and
        // is skipped.
        line.remove(QLatin1Char('\r'));
        if (line.size() < shortestLine)
            continue;
        m_titles.append(line);
        DXCluster node;
        if (!ClusterParsers::decomposeClusterName(line, &node.callSign, &node.hostName, &node.portNumber))
            continue;
        m_records.append(node);
        // insert replaces an earlier node with the same host, while m_records keeps both. Lookups
        // must use the upper-case host.
        m_dictionary.insert(node.hostName.toUpper(), node);
    }
}

QString ClusterNodeList::versionText() const
{
    if (!m_fileTime.isValid())
        return QString();
    return QLocale::c().toString(m_fileTime.toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int ClusterNodeList::indexForNodeCall(const QString &nodeCall) const
{
    if (nodeCall.isEmpty())
        return 0;
    // Starts at 1 to pass over the placeholder, so a result of 0 can only mean that nothing was
    // found.
    for (qsizetype i = 1; i < m_titles.size(); ++i)
        if (m_titles.at(i).contains(nodeCall, Qt::CaseInsensitive))
            return int(i);
    return 0;
}
