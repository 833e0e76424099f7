#include "platform/desktop/DesktopTypeHandlers.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

namespace {

// Key files of the desktop are small; anything larger is not one.
constexpr qint64 maxKeyFileBytes = 1 << 20;

// One key file (a desktop entry or a mimeapps.list) as its groups' keys and
// values; comments, blank lines and localised keys ("Name[de]") are skipped.
using KeyFile = QHash<QString, QHash<QString, QString>>;

KeyFile readKeyFile(const QString &path)
{
    KeyFile groups;
    QFile file(path);
    if (file.size() > maxKeyFileBytes || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.contains(QLatin1Char('[')))
            groups[group].insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList listValue(const QString &value) { return value.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

// The value of a group's key for the type; MIME types ignore case.
QString valueForType(const QHash<QString, QString> &group, const QString &mimeType)
{
    for (auto it = group.cbegin(); it != group.cend(); ++it) {
        if (it.key().compare(mimeType, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QString();
}

bool listsType(const QString &mimeTypes, const QString &mimeType)
{
    return listValue(mimeTypes).contains(mimeType, Qt::CaseInsensitive);
}

// Every installed application entry by its id ("sub/app.desktop" is
// "sub-app.desktop"); the first folder, the operator's own, wins.
QHash<QString, QString> installedEntries(const QStringList &applicationFolders)
{
    QHash<QString, QString> entries;
    for (const QString &folder : applicationFolders) {
        const QString root = folder + QLatin1Char('/');
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QString id = path.mid(root.size());
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (!entries.contains(id))
                entries.insert(id, path);
        }
    }
    return entries;
}

// The mimeapps.list files, the most important first: the desktop's own and
// the common one of each configuration folder, then those the application
// folders still carry.
QStringList mimeAppsLists(const QStringList &applicationFolders)
{
    QStringList names;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &desktop : desktops)
        names << desktop + QStringLiteral("-mimeapps.list");
    names << QStringLiteral("mimeapps.list");
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders << applicationFolders;
    QStringList lists;
    for (const QString &folder : folders) {
        for (const QString &name : names)
            lists << folder + QLatin1Char('/') + name;
    }
    return lists;
}

} // namespace

QStringList desktopHandlersForType(const QString &mimeType)
{
    if (mimeType.isEmpty())
        return {};
    const QStringList applicationFolders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QHash<QString, QString> entries = installedEntries(applicationFolders);

    QStringList chosen;  // defaults and added associations, in order
    QSet<QString> removed;
    for (const QString &path : mimeAppsLists(applicationFolders)) {
        if (!QFile::exists(path))
            continue;
        const KeyFile list = readKeyFile(path);
        chosen << listValue(valueForType(list.value(QStringLiteral("Default Applications")), mimeType));
        chosen << listValue(valueForType(list.value(QStringLiteral("Added Associations")), mimeType));
        for (const QString &id : listValue(valueForType(list.value(QStringLiteral("Removed Associations")), mimeType)))
            removed.insert(id);
    }

    QStringList handlers;
    const auto addIfItOpens = [&](const QString &id, bool declared) {
        if (handlers.contains(id) || !entries.contains(id))
            return;
        const QHash<QString, QString> entry = readKeyFile(entries.value(id)).value(QStringLiteral("Desktop Entry"));
        if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true")
            || entry.value(QStringLiteral("Type"), QStringLiteral("Application")) != QLatin1String("Application"))
            return;
        if (declared && !listsType(entry.value(QStringLiteral("MimeType")), mimeType))
            return;
        handlers << id;
    };
    for (const QString &id : std::as_const(chosen))
        addIfItOpens(id, false);
    QStringList ids = entries.keys();
    ids.sort();
    for (const QString &id : std::as_const(ids)) {
        if (!removed.contains(id))
            addIfItOpens(id, true);
    }
    return handlers;
}
