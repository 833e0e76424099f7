/*
 * Turns tab-separated text into a list of names and finds the first usable file in an ordered list
 * of folders. load() opens each candidate, reads a bounded part of it and asks refusedText() about
 * the bytes; a refusal is reported and the search goes on. refusedText() runs parse() itself to
 * see whether a name results, so an accepted text is parsed twice.
 */
#include "log/entry/ContestList.h"

#include "platform/DebugLog.h"

#include <QFile>
#include <QStringDecoder>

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
        // The cut at the TAB comes before control characters are skipped, so a line that starts
        // with a TAB has an empty field and adds no name.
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
        // The length is taken after control characters are gone: a field of 257 characters with
        // one NUL inside gives 256 and is kept whole.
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

QString ContestList::refusedText(const QByteArray &text)
{
    if (text.contains('\0'))
        return QStringLiteral("it holds NUL bytes");
    // parse() decodes with fromUtf8(), which replaces malformed bytes silently, so errors need
    // this separate decoder. Decoding happens on conversion to QString, so hasError() means
    // something only after the assignment.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(text);
    if (utf8.hasError())
        return QStringLiteral("it is not UTF-8 text");
    if (parse(text).isEmpty())
        return QStringLiteral("it holds no contest");
    return {};
}

QStringList ContestList::load(const QStringList &folders, QString *usedPath,
                              const std::function<void(const QString &path, const QString &reason)> &refused)
{
    // Cleared first, so a caller finds an empty path when no folder yields a list.
    if (usedPath)
        usedPath->clear();
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString path = folder.endsWith(QLatin1Char('/')) ? folder + fileName()
                                                               : folder + QLatin1Char('/') + fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (file.size() > maxFileBytes)
            debugLog(QStringLiteral("loadContests:%1 is %2 bytes; only the first %3 are read")
                         .arg(path)
                         .arg(file.size())
                         .arg(maxFileBytes));
        const QByteArray text = file.read(maxFileBytes);
        // A damaged list gives way to the next folder's (in the end the
        // shipped one) rather than filling the choices with junk.
        if (const QString reason = refusedText(text); !reason.isEmpty()) {
            debugLog(QStringLiteral("loadContests:%1 refused (%2), the next list is used").arg(path, reason));
            if (refused)
                refused(path, reason);
            continue;
        }
        if (usedPath)
            *usedPath = path;
        return parse(text);
    }
    return {};
}
