#pragma once

#include <QString>
#include <QStringList>

// What the award list files share: where a list is read from, and how a
// line of a tab-separated list splits into its fields.
namespace AwardListFile {

// The data folder's copy when it exists, else the shipped one of data_files;
// empty when neither exists.
QString listPath(const QString &dataFolder, const QString &shippedFolder, const QString &fileName);

// The non-empty lines of a list, carriage returns removed.
QStringList lines(const QString &text);

// A line's fields, separated by one or more TAB or other control
// characters; the first is empty when the line begins with a separator.
QStringList fields(const QString &line);

} // namespace AwardListFile
