#pragma once

#include <QString>
#include <QStringConverter>

// Writing and appending texts to files, and finding a free file name.
//
// Appending never replaces a file that exists: when an existing file cannot be
// opened for writing the call fails, so its content is never lost to a fresh
// write of the new text alone.
class TextFileWriting
{
public:
    // Replaces the file atomically. *error receives the reason of a failure.
    static bool writeUTF8ToFile(const QString &text, const QString &path, QString *error = nullptr);
    // Appends to the file, or writes a new one atomically when there is none.
    static bool appendUTF8StringToFile(const QString &text, const QString &path, QString *error = nullptr);
    static bool appendToFile(const QString &text, const QString &path, QStringConverter::Encoding encoding);

    // The path itself when nothing exists there, otherwise the first free
    // "<path without extension> <n>.<extension>" for n = 1, 2, ...
    static QString safeFilePath(const QString &path);
};
