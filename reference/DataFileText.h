#pragma once

#include "reference/ReferenceDataHost.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reading the outside list files of the reference service: where they are,
// how much of them is accepted, and the text rules they share. The files come
// from the updater and from outside publishers, so every limit here is a
// guard against a damaged or hostile download, not a format rule.
class DataFileText
{
public:
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
    static constexpr qint64 maxDecompressedBytes = 256 * 1024 * 1024;
    // No line of any list comes near this; longer ones are garbage.
    static constexpr qsizetype maxLineLength = 4096;

    // The data folder's copy when it is readable, else the shipped copy when
    // it exists; empty when there is neither.
    static QString dataOrShippedPath(const ReferenceDataHost &host, const QString &fileName);
    // The data folder's copy when it is readable; empty otherwise.
    static QString readableDataPath(const ReferenceDataHost &host, const QString &fileName);
    // The shipped copy when it exists; empty otherwise.
    static QString shippedPath(const ReferenceDataHost &host, const QString &fileName);

    // The whole file, or none with *error set when it cannot be read or is
    // larger than maxFileBytes.
    static std::optional<QByteArray> readFile(const QString &path, QString *error);
    // Strict UTF-8: invalid sequences fail instead of turning into U+FFFD.
    static std::optional<QString> decodeUtf8(const QByteArray &bytes, QString *error);

    // The text cut at "\n". The empty piece after a final line end is not a
    // line of the file, so it is left out.
    static QStringList splitLines(const QString &text);
    // decodeLineEndings with a minimum, less the empty piece after a final
    // line end.
    static QStringList decodeLines(const QString &text, int minimumLines);

    // Empty lines and "//" comments carry no record.
    static bool isSkippedLine(const QString &line);
    static QString withoutLineBreaks(const QString &line);
    static QString withoutTrailingCarriageReturn(const QString &line);
};
