#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the award list files share: where a list is read from, and how a
// line of a tab-separated list splits into its fields.
namespace AwardListFile {

// The data folder's copy when it exists, else the shipped one of data_files;
// empty when neither exists.
QString listPath(const QString &dataFolder, const QString &shippedFolder, const QString &fileName);

// The list to read: the data folder's copy when it has the list's shape,
// else the shipped copy. A copy is refused when it cannot be read, holds no
// well-formed record, or holds far fewer than the shipped copy (a download
// cut short); the refusal is logged and told to notice, and the shipped
// copy is read instead. wellFormed counts the records of the list's shape
// in a file's text. Empty when neither copy can be used.
using WellFormedCount = std::function<qsizetype(const QString &text)>;
using RefusedNotice = std::function<void(const QString &fileName, const QString &reason)>;
QString checkedListPath(const QString &dataFolder, const QString &shippedFolder, const QString &fileName,
                        const WellFormedCount &wellFormed, const RefusedNotice &notice);

// The non-empty lines of a list, carriage returns removed.
QStringList lines(const QString &text);

// A line's fields, separated by one or more TAB or other control
// characters; the first is empty when the line begins with a separator.
QStringList fields(const QString &line);

} // namespace AwardListFile
