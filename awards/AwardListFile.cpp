/*
 * Chooses which copy of an award list to use, the data folder's or the shipped one, and cuts list
 * text into lines and fields. checkedListPath has the content counted by the caller's wellFormed,
 * while listPath goes by existence alone. Both return a path, not the text, and an empty one when
 * there is nothing to use.
 */
#include "awards/AwardListFile.h"

#include "platform/DebugLog.h"
#include "reference/DataFileText.h"
#include "reference/ShippedListFallback.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A file that may be read, with the number of its well-formed records.
struct CheckedList
{
    QString path;
    qsizetype records = 0;
};

// An unreadable file and one without a well-formed record both give nullopt and differ only in the
// log line, so a returned CheckedList holds at least one record.
std::optional<CheckedList> checkedList(const QString &path, const AwardListFile::WellFormedCount &wellFormed)
{
    QString error;
    const std::optional<QByteArray> bytes = DataFileText::readFile(path, &error);
    if (!bytes) {
        debugLog(QStringLiteral("AwardListFile:%1 not read: %2").arg(path, error));
        return std::nullopt;
    }
    const qsizetype records = wellFormed(QString::fromUtf8(*bytes));
    if (records < 1) {
        debugLog(QStringLiteral("AwardListFile:%1 holds no record of the list's shape").arg(path));
        return std::nullopt;
    }
    return CheckedList{path, records};
}

} // namespace

QString AwardListFile::checkedListPath(const QString &dataFolder, const QString &shippedFolder, const QString &fileName,
                                       const WellFormedCount &wellFormed, const RefusedNotice &notice)
{
    const QString own = dataFolder + QLatin1Char('/') + fileName;
    const QString shipped = shippedFolder + QLatin1Char('/') + fileName;
    // An empty path stands for an absent copy; a directory bearing the list's name in the data
    // folder counts as absent too.
    const std::optional<CheckedList> chosen = ShippedListFallback<CheckedList>::load(
        QFileInfo(own).isFile() ? own : QString(), QFileInfo::exists(shipped) ? shipped : QString(), fileName,
        [&wellFormed](const QString &path) { return checkedList(path, wellFormed); },
        [](const CheckedList &list) { return list.records; },
        [&notice](const QString &name, const QString &reason) {
            debugLog(QStringLiteral("AwardListFile:%1 in the data folder refused, the shipped copy is read: %2")
                         .arg(name, reason));
            if (notice)
                notice(name, reason);
        });
    return chosen ? chosen->path : QString();
}

QString AwardListFile::listPath(const QString &dataFolder, const QString &shippedFolder, const QString &fileName)
{
    const QString own = dataFolder + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(own))
        return own;
    const QString shipped = shippedFolder + QLatin1Char('/') + fileName;
    return QFileInfo::exists(shipped) ? shipped : QString();
}

QStringList AwardListFile::lines(const QString &text)
{
    QStringList result;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Must precede the emptiness test: a blank line ending in CR LF is a lone CR after the
        // split.
        line.remove(QLatin1Char('\r'));
        if (!line.isEmpty())
            result.append(line);
    }
    return result;
}

QStringList AwardListFile::fields(const QString &line)
{
    // A run counts as one separator, so an empty field in the middle disappears: "A", two tabs and
    // "B" give two fields, not three.
    static const QRegularExpression separators(QStringLiteral("[\\x00-\\x1f\\x7f]+"));
    QStringList parts = line.split(separators);
    // A separator at the end leaves no field behind it.
    while (parts.size() > 1 && parts.constLast().isEmpty())
        parts.removeLast();
    // Holds at least one field: a line of separators alone splits into two empty fields, and the
    // loop leaves one.
    return parts;
}
