#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The text files of the line-based exchange formats (the tab-separated log
// file, SOTA CSV): how their bytes become text and how a text value is kept
// from breaking the line or the columns it is written into.
class ExchangeTextFile
{
public:
    // Larger files are refused with a message rather than read whole.
    static constexpr qint64 maxFileBytes = 256LL * 1024 * 1024;

    // The file's text: UTF-8 when its bytes are valid UTF-8 (what the
    // exports write), else Mac OS Roman (what older programs wrote). None,
    // with the reason in *failure, for a file that cannot be read or is too
    // large.
    static std::optional<QString> readText(const QString &path, QString *failure);
    static QString decodeText(const QByteArray &bytes);

    // The value with every tab, carriage return and line feed made one blank,
    // so it stays inside its column and its line.
    static QString withoutLineBreaks(const QString &value);
    // The same for carriage returns and line feeds only.
    static QString withoutLineEnds(const QString &value);
};
