#include "log/entry/ContestList.h"

#include "platform/DebugLog.h"

#include <QFile>

namespace {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

QStringList ContestList::parse(const QByteArray &text)
{
    QStringList names;
    const QString decoded = QString::fromUtf8(text);
    int lineNumber = 0;
    for (QStringView line : QStringView(decoded).split(QLatin1Char('\n'))) {
        ++lineNumber;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        QStringView field = tab < 0 ? line : line.left(tab);
        // Leading control characters (and the carriage return of a CRLF
        // line) are not part of the name.
        while (!field.isEmpty() && isControl(field.front()))
            field = field.mid(1);
        QString name;
        name.reserve(std::min<qsizetype>(field.size(), maxNameLength));
        bool removed = false;
        for (QChar c : field) {
            if (isControl(c)) {
                removed = removed || c != QLatin1Char('\r');
                continue;
            }
            name.append(c);
        }
        if (removed)
            debugLog(QStringLiteral("loadContests:line %1 held control characters; they were removed").arg(lineNumber));
        if (name.size() > maxNameLength) {
            debugLog(QStringLiteral("loadContests:line %1 is %2 characters long; its name was cut to %3")
                         .arg(lineNumber)
                         .arg(name.size())
                         .arg(maxNameLength));
            name.truncate(maxNameLength);
        }
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString ContestList::firstReadableList(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString path = folder.endsWith(QLatin1Char('/')) ? folder + fileName()
                                                               : folder + QLatin1Char('/') + fileName();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return path;
    }
    return QString();
}

QStringList ContestList::load(const QStringList &folders, QString *usedPath)
{
    const QString path = firstReadableList(folders);
    if (usedPath)
        *usedPath = path;
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("loadContests:cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }
    if (file.size() > maxFileBytes)
        debugLog(QStringLiteral("loadContests:%1 is %2 bytes; only the first %3 are read")
                     .arg(path)
                     .arg(file.size())
                     .arg(maxFileBytes));
    return parse(file.read(maxFileBytes));
}
