/*
 * Finds the list files, reads them whole within a size limit and cuts their text into lines. The
 * functions keep no state and are meant to be chained: a path from one of the look-ups goes to
 * readFile, its bytes to decodeUtf8, and the text to one of the line splitters. An empty path
 * means that no file was found, while a failed read or decoding returns none and writes to *error,
 * which must not be null.
 */
#include "reference/DataFileText.h"

#include "core/TextLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

QString DataFileText::dataOrShippedPath(const ReferenceDataHost &host, const QString &fileName)
{
    const QString updated = readableDataPath(host, fileName);
    if (!updated.isEmpty())
        return updated;
    return shippedPath(host, fileName);
}

QString DataFileText::shippedPath(const ReferenceDataHost &host, const QString &fileName)
{
    const QString shipped = QDir(host.shippedDataFilesPath()).filePath(fileName);
    return QFileInfo::exists(shipped) ? shipped : QString();
}

QString DataFileText::readableDataPath(const ReferenceDataHost &host, const QString &fileName)
{
    const QString path = QDir(host.dataPath()).filePath(fileName);
    const QFileInfo info(path);
    // A folder of that name or a file without read permission counts as absent, so
    // dataOrShippedPath can fall back to the shipped copy.
    return info.isFile() && info.isReadable() ? path : QString();
}

std::optional<QByteArray> DataFileText::readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is not loaded into memory; exactly 67108864
    // bytes still pass.
    if (file.size() > maxFileBytes) {
        *error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxFileBytes);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so only the file's error state tells a broken read
    // from a complete one.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    // A file that grows while it is read escapes the check above.
    if (bytes.size() > maxFileBytes) {
        *error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxFileBytes);
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> DataFileText::decodeUtf8(const QByteArray &bytes, QString *error)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("the text is not valid UTF-8");
        return std::nullopt;
    }
    return text;
}

QStringList DataFileText::splitLines(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // "a\nb\n" gives two lines, and "a\n\n" keeps its one real empty line. Empty text stays a
    // single empty line, because the size must exceed 1.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList DataFileText::decodeLines(const QString &text, int minimumLines)
{
    QStringList lines = decodeLineEndings(text, minimumLines);
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool DataFileText::isSkippedLine(const QString &line)
{
    // A line holding only "\r" is not empty, so carriage returns must be removed before this test.
    return line.isEmpty() || line.startsWith(QLatin1String("//"));
}

QString DataFileText::withoutLineBreaks(const QString &line)
{
    if (!line.contains(u'\r') && !line.contains(u'\n'))
        return line;
    QString cleaned = line;
    cleaned.remove(u'\r');
    cleaned.remove(u'\n');
    return cleaned;
}

QString DataFileText::withoutTrailingCarriageReturn(const QString &line)
{
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}
