/*
 * Keeps a short list of opened files in a setting and mirrors each new entry into the desktop's
 * shared XBEL file. noteRecentDocument updates the setting first and then calls addToRecentlyUsed,
 * which parses the existing XBEL file or starts an empty one, finds or adds the file's bookmark,
 * refreshes its stamps and the program's use count, and writes the whole document back. The two
 * lists are independent afterwards: reading and clearing touch only the setting, and a failure on
 * the XBEL side does not undo the stored path.
 */
#include "log/commands/RecentDocuments.h"

#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kBookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString kMimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString kLogMimeType = QStringLiteral("application/vnd.sqlite3");

QString xbelTime(const QDateTime &when)
{
    // Converting to UTC first makes the ISO text end in Z, so stamps don't depend on the local
    // time zone.
    return when.toUTC().toString(Qt::ISODate);
}

QDomDocument emptyXbel()
{
    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(QStringLiteral("xbel"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // The elements are made with createElement, which takes a prefixed name as plain text, so
    // these declarations are what binds the bookmark: and mime: prefixes for other readers of the
    // file.
    root.setAttribute(QStringLiteral("xmlns:bookmark"), kBookmarkNamespace);
    root.setAttribute(QStringLiteral("xmlns:mime"), kMimeNamespace);
    document.appendChild(root);
    return document;
}

// The result is not yet part of the document; the caller appends it and sets the modified and
// visited stamps. The applications element stays empty until noteApplication fills it.
QDomElement newBookmark(QDomDocument &document, const QString &href, const QString &stamp)
{
    QDomElement bookmark = document.createElement(QStringLiteral("bookmark"));
    bookmark.setAttribute(QStringLiteral("href"), href);
    bookmark.setAttribute(QStringLiteral("added"), stamp);
    QDomElement info = document.createElement(QStringLiteral("info"));
    QDomElement metadata = document.createElement(QStringLiteral("metadata"));
    metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    QDomElement mime = document.createElement(QStringLiteral("mime:mime-type"));
    mime.setAttribute(QStringLiteral("type"), kLogMimeType);
    metadata.appendChild(mime);
    metadata.appendChild(document.createElement(QStringLiteral("bookmark:applications")));
    info.appendChild(metadata);
    bookmark.appendChild(info);
    return bookmark;
}

QDomElement firstChild(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name);
}

// The bookmark's application entry of this program, made when missing; its
// count goes up by one.
void noteApplication(QDomDocument &document, QDomElement &bookmark, const QString &stamp)
{
    // A bookmark found in an existing file may lack any of these levels, so each is created when
    // absent. QDomElement is a handle to a shared node, so changes made through these variables
    // land in the document itself.
    QDomElement info = firstChild(bookmark, QStringLiteral("info"));
    if (info.isNull())
        info = bookmark.appendChild(document.createElement(QStringLiteral("info"))).toElement();
    QDomElement metadata = firstChild(info, QStringLiteral("metadata"));
    if (metadata.isNull()) {
        metadata = info.appendChild(document.createElement(QStringLiteral("metadata"))).toElement();
        metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
    }
    QDomElement applications = firstChild(metadata, QStringLiteral("bookmark:applications"));
    if (applications.isNull())
        applications = metadata.appendChild(document.createElement(QStringLiteral("bookmark:applications"))).toElement();
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Vellumar")
                                                                        : QCoreApplication::applicationName();
    // The search does not stop at a match, so with duplicate entries the last one is updated.
    // Entries with other names are left alone.
    QDomElement application;
    for (QDomElement entry = applications.firstChildElement(QStringLiteral("bookmark:application")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("bookmark:application")))
        if (entry.attribute(QStringLiteral("name")) == name)
            application = entry;
    if (application.isNull()) {
        application = applications.appendChild(document.createElement(QStringLiteral("bookmark:application"))).toElement();
        application.setAttribute(QStringLiteral("name"), name);
        application.setAttribute(QStringLiteral("exec"), QStringLiteral("'vellumar %u'"));
        // Starts at 0 because the increment below also runs for a new entry, which so ends at 1. A
        // count that is missing or not a number reads as 0 and becomes 1 as well.
        application.setAttribute(QStringLiteral("count"), 0);
    }
    application.setAttribute(QStringLiteral("modified"), stamp);
    application.setAttribute(QStringLiteral("count"), application.attribute(QStringLiteral("count")).toInt() + 1);
}

} // namespace

RecentDocuments::RecentDocuments(Setting<QStringList> &paths)
    : m_paths(paths)
{
}

void RecentDocuments::noteRecentDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    // Makes a relative and an absolute spelling of one file the same entry. Symbolic links are not
    // resolved, so a link and its target remain two entries.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = m_paths.value();
    // Removing before prepending moves a known path to the front instead of listing it twice:
    // noting C in [A, B, C] gives [C, A, B]. The loop below also shortens a stored list that is
    // already over the limit.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    while (paths.size() > maximumCount)
        paths.removeLast();
    m_paths.set(paths);
    if (!addToRecentlyUsed(recentlyUsedPath(), absolute, QDateTime::currentDateTimeUtc()))
        debugLog(QStringLiteral("noteRecentDocument:recently-used list not updated for [%1]").arg(absolute));
}

QStringList RecentDocuments::recentDocuments() const
{
    QStringList existing;
    const QStringList paths = m_paths.value();
    // Missing files are only left out of the result, not removed from the setting, so a log on a
    // drive that is mounted again later reappears in its old place.
    for (const QString &path : paths)
        if (QFileInfo::exists(path))
            existing.append(path);
    return existing;
}

void RecentDocuments::clearRecentDocuments()
{
    m_paths.reset();
}

QString RecentDocuments::recentlyUsedPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/recently-used.xbel");
}

bool RecentDocuments::addToRecentlyUsed(const QString &xbelPath, const QString &filePath, const QDateTime &when)
{
    QDomDocument document;
    QFile existing(xbelPath);
    if (existing.exists()) {
        // Gives up before anything is written, because going on would replace a list shared with
        // other programs by one holding a single entry.
        if (!existing.open(QIODevice::ReadOnly) || !document.setContent(&existing)
            || document.documentElement().tagName() != QStringLiteral("xbel"))
            return false;
        existing.close();
    } else {
        document = emptyXbel();
    }
    // Bookmarks are matched by exact comparison of the encoded URL, so the path must be encoded
    // the same way each time; a space in a file name becomes %20.
    const QString href = QString::fromLatin1(QUrl::fromLocalFile(filePath).toEncoded());
    const QString stamp = xbelTime(when);
    QDomElement root = document.documentElement();
    QDomElement bookmark;
    for (QDomElement entry = root.firstChildElement(QStringLiteral("bookmark")); !entry.isNull();
         entry = entry.nextSiblingElement(QStringLiteral("bookmark")))
        if (entry.attribute(QStringLiteral("href")) == href)
            bookmark = entry;
    if (bookmark.isNull())
        bookmark = root.appendChild(newBookmark(document, href, stamp)).toElement();
    bookmark.setAttribute(QStringLiteral("modified"), stamp);
    bookmark.setAttribute(QStringLiteral("visited"), stamp);
    noteApplication(document, bookmark, stamp);

    // A failure here is not checked by itself; it shows when the file below cannot be opened.
    QDir().mkpath(QFileInfo(xbelPath).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only in commit, which returns
    // false after a write error. The old list therefore survives a failed write.
    QSaveFile file(xbelPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(document.toByteArray(2));
    return file.commit();
}
