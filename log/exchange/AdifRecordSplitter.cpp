#include "log/exchange/AdifRecordSplitter.h"

#include "core/TextEncodings.h"
#include "platform/DebugLog.h"
#include "platform/RecordBlocks.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype markerLength = 5; // "<EOR>"

bool endOfRecordMarkerAt(QByteArrayView text, qsizetype i)
{
    return i + markerLength <= text.size() && (text[i + 1] | 0x20) == 'e'
           && (text[i + 2] | 0x20) == 'o' && (text[i + 3] | 0x20) == 'r' && text[i + 4] == '>';
}

#if defined(__SSE2__)
// The start of the text up to its last twenty bytes or so, sixteen places at
// a time: a place is looked at only when it holds "<" and, three and four
// bytes on, "R" in either case and ">", which nearly only a marker does. Far
// faster than stopping at every "<" of every field. Returns where it stopped.
template <typename LookAt>
qsizetype lookAtLikelyMarkers(const char *data, qsizetype size, const LookAt &lookAt)
{
    const __m128i opening = _mm_set1_epi8('<');
    const __m128i letterR = _mm_set1_epi8('r');
    const __m128i lowerCaseBit = _mm_set1_epi8(0x20);
    const __m128i closing = _mm_set1_epi8('>');
    qsizetype i = 0;
    for (; i + 16 + markerLength - 1 <= size; i += 16) {
        const auto load = [&](qsizetype offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + offset));
        };
        const __m128i likely = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(load(0), opening), _mm_cmpeq_epi8(_mm_or_si128(load(3), lowerCaseBit), letterR)),
            _mm_cmpeq_epi8(load(4), closing));
        for (unsigned places = unsigned(_mm_movemask_epi8(likely)); places; places &= places - 1)
            lookAt(i + std::countr_zero(places));
    }
    return i;
}
#endif

QList<QByteArrayView> piecesBetweenMarkers(QByteArrayView text)
{
    QList<QByteArrayView> pieces;
    pieces.reserve(text.size() / 256 + 2);
    const char *data = text.data();
    const qsizetype size = text.size();
    qsizetype pieceStart = 0;
    const auto lookAt = [&](qsizetype i) {
        if (endOfRecordMarkerAt(text, i)) {
            pieces.append(text.sliced(pieceStart, i - pieceStart));
            pieceStart = i + markerLength;
        }
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    i = lookAtLikelyMarkers(data, size, lookAt);
#endif
    // The rest (all of the text without SSE2) one "<" at a time.
    while (i < size) {
        const void *hit = std::memchr(data + i, '<', size_t(size - i));
        if (!hit)
            break;
        i = static_cast<const char *>(hit) - data;
        lookAt(i);
        ++i;
    }
    pieces.append(text.sliced(pieceStart));
    return pieces;
}

// Record texts are handled as UTF-8 bytes; anything else is first decoded
// with the shared decoder, which tries a list of 8-bit code pages.
// Whether the bytes are UTF-8. Report files are nearly all ASCII, so that is
// skipped eight bytes at a time and only the few longer sequences are checked
// one by one (by Qt's own rules on overlongs and surrogates).
bool isUtf8(QByteArrayView bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        if (at + 8 <= size) {
            quint64 word;
            std::memcpy(&word, data + at, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                at += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(data[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length == 1 || at + length > size || !bytes.sliced(at, length).isValidUtf8())
            return false;
        at += length;
    }
    return true;
}

QByteArray utf8TextOf(const QByteArray &bytes)
{
    if (isUtf8(bytes))
        return bytes;
    return decodeStringData(bytes).toUtf8();
}

} // namespace

std::optional<QList<QByteArrayView>> AdifRecordSplitter::adifRecordsInUtf8(QByteArrayView text)
{
    if (text.isEmpty()) {
        debugLog(QStringLiteral("adifRecordsInString:empty string"));
        return std::nullopt;
    }
    QList<QByteArrayView> pieces = piecesBetweenMarkers(text);
    if (pieces.size() < 2)
        return std::nullopt;
    debugLog(QStringLiteral("adifRecordsInString:components: [%1]").arg(pieces.size()));
    return pieces;
}

std::optional<QStringList> AdifRecordSplitter::adifRecordsInString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::optional<QList<QByteArrayView>> pieces = adifRecordsInUtf8(utf8);
    if (!pieces)
        return std::nullopt;
    QStringList records;
    records.reserve(pieces->size());
    for (const QByteArrayView piece : *pieces)
        records.append(QString::fromUtf8(piece));
    return records;
}

QString AdifRecordSplitter::refusedFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1 does not exist.").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1 is not a regular file and was not read.").arg(path);
    if (info.size() > maxFileBytes)
        return QStringLiteral("%1 is larger than %2 MB and was not read.").arg(path).arg(maxFileBytes / (1024 * 1024));
    return {};
}

// Reports and logs run to tens of megabytes: the buffer's pages are mapped
// in at once rather than one by one as the read fills them, which on some
// machines costs more than the read itself. A file that grew after its size
// was taken is still read, no further than the limit, in chunks: one read of
// the rest of the limit would reserve all of it (hundreds of megabytes) for
// every file, however small.
QByteArray AdifRecordSplitter::readFileUpTo(QFile &file, qint64 limit)
{
    const qint64 expected = std::clamp<qint64>(file.size(), 0, limit);
    QByteArray bytes(expected, Qt::Uninitialized);
    RecordBlocks::mapInAhead(bytes.data(), std::size_t(expected));
    const qint64 read = file.read(bytes.data(), expected);
    bytes.resize(std::max<qint64>(read, 0));
    if (read != expected)
        return bytes;
    constexpr qint64 chunkBytes = 64 * 1024;
    while (bytes.size() < limit) {
        const QByteArray chunk = file.read(std::min<qint64>(chunkBytes, limit - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

std::optional<AdifFileRecords> AdifRecordSplitter::adifRecordsInFile(const QString &path, QString *refusal)
{
    QString refused = refusedFile(path);
    QFile file(path);
    if (refused.isEmpty() && !file.open(QIODevice::ReadOnly))
        refused = file.errorString();
    const QByteArray bytes = refused.isEmpty() ? readFileUpTo(file, maxFileBytes + 1) : QByteArray();
    if (refused.isEmpty() && bytes.size() > maxFileBytes)
        refused = QStringLiteral("%1 is larger than %2 MB and was not read.").arg(path).arg(maxFileBytes / (1024 * 1024));
    if (!refused.isEmpty()) {
        debugLog(QStringLiteral("adifRecordsInFile:error:[%1]").arg(refused));
        if (refusal)
            *refusal = refused;
        return std::nullopt;
    }
    std::optional<AdifFileRecords> records = adifRecordsInData(bytes);
    if (!records)
        debugLog(QStringLiteral("adifRecordsInFile:components: [0] no ADIF records in [%1]").arg(path));
    return records;
}

std::optional<AdifFileRecords> AdifRecordSplitter::adifRecordsInData(const QByteArray &bytes)
{
    QByteArray text = utf8TextOf(bytes);
    if (text.isEmpty()) {
        debugLog(QStringLiteral("adifRecordsInFile:no data"));
        return std::nullopt;
    }
    std::optional<QList<QByteArrayView>> records = adifRecordsInUtf8(text);
    if (!records || records->isEmpty())
        return std::nullopt;
    // The views point into the text's buffer, which moves along with it.
    return AdifFileRecords(std::move(text), std::move(*records));
}
