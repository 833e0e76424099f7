/*
 * Reads a whole text file under a size limit, turns its bytes into text, and blanks the characters
 * of a value that would break its line or column. A refused file yields no text and a reason in
 * *failure, which must not be null.
 */
#include "log/exchange/ExchangeTextFile.h"

#include "core/TextEncodings.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

std::optional<QString> ExchangeTextFile::readText(const QString &path, QString *failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *failure = QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Refuses a large file before any memory is reserved for it; the count after the loop covers a
    // file that grew meanwhile.
    if (file.size() > maxFileBytes) {
        *failure = QStringLiteral("%1 is larger than %2 MB and was not read.").arg(path).arg(maxFileBytes / (1024 * 1024));
        return std::nullopt;
    }
    // Read in pieces: asking for the whole limit at once reserves it, however
    // small the file, and a file that grows while read stops one past the limit.
    constexpr qint64 chunkBytes = 1024 * 1024;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(file.size(), maxFileBytes)));
    while (bytes.size() <= maxFileBytes) {
        // Asks for at most one byte beyond the limit, which is enough to tell a file of exactly
        // the limit from a larger one.
        const QByteArray chunk = file.read(std::min<qint64>(chunkBytes, maxFileBytes + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
    }
    // An empty chunk means either the end or a read error. Without this test a file read halfway
    // would pass for a complete one.
    if (file.error() != QFileDevice::NoError) {
        *failure = QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > maxFileBytes) {
        *failure = QStringLiteral("%1 is larger than %2 MB and was not read.").arg(path).arg(maxFileBytes / (1024 * 1024));
        return std::nullopt;
    }
    return decodeText(bytes);
}

QString ExchangeTextFile::decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The error state is known only after decoding, so the text is made first and dropped if a
    // byte sequence was invalid.
    if (!utf8.hasError())
        return text;
    if (std::optional<QString> roman = TextEncodings::decode(bytes, TextEncodings::MacOSRoman))
        return *roman;
    // Every byte has a place in Latin 1: nothing of the file is dropped.
    return QString::fromLatin1(bytes);
}

namespace {

QString blanked(const QString &value, bool tabsToo)
{
    const auto breaks = [tabsToo](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || (tabsToo && c == QLatin1Char('\t'));
    };
    // Most values need no change and are returned as they are, without a copy of the characters.
    if (std::none_of(value.cbegin(), value.cend(), breaks))
        return value;
    QString kept = value;
    for (QChar &c : kept) {
        if (breaks(c))
            c = QLatin1Char(' ');
    }
    return kept;
}

} // namespace

QString ExchangeTextFile::withoutLineBreaks(const QString &value)
{
    return blanked(value, true);
}

QString ExchangeTextFile::withoutLineEnds(const QString &value)
{
    return blanked(value, false);
}
