#include "reference/DxccPrefixTables.h"

#include "core/CallSign.h"
#include "platform/DebugLog.h"
#include "reference/TextNumberValues.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// One UTF-16 unit as a case-insensitive comparison sees it: case-folded, and
// ASCII letters then upper-cased so the common keys stay readable.
inline char16_t foldUnit(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= u'a' && unit <= u'z') ? char16_t(unit - 0x20) : unit;
    // Some characters outside ASCII fold into it: the Kelvin sign becomes "k" and then "K", so it
    // meets the plain letter's key. A fold that needs more than 16 bits keeps the unit as it was.
    const char32_t folded = QChar::toCaseFolded(char32_t(unit));
    if (folded >= U'a' && folded <= U'z')
        return char16_t(folded - 0x20);
    return folded <= 0xFFFF ? char16_t(folded) : unit;
}

std::u16string foldedKey(QStringView text)
{
    std::u16string key;
    key.reserve(size_t(text.size()));
    for (const QChar c : text)
        key.push_back(foldUnit(c.unicode()));
    return key;
}

bool isCommentOrEmpty(QByteArrayView line)
{
    return line.isEmpty() || line.startsWith("//");
}

// The log lines of one parse's damaged lines: the first few, then a count.
class SkippedLineLog
{
public:
    void skip(qsizetype lineNumber, const QString &reason)
    {
        // Lines past the limit are still counted, because lines() reports the total. With 25
        // damaged lines the log gets 20 entries and one total; with exactly 20 it gets no total.
        if (++m_count <= DxccPrefixTables::maxSkippedLinesLogged)
            m_lines.append(QStringLiteral("loadDxccs:skipped line %1: %2").arg(lineNumber).arg(reason));
    }
    QStringList lines() const
    {
        QStringList all = m_lines;
        if (m_count > DxccPrefixTables::maxSkippedLinesLogged)
            all.append(QStringLiteral("loadDxccs:skipped %1 damaged lines in all").arg(m_count));
        return all;
    }

private:
    qsizetype m_count = 0;
    QStringList m_lines;
};

// Needs at least six fields, which the caller checks. The texts are copied out because the fields
// are views into a line that is gone after its turn of the loop.
DxccPtr recordFromFields(const QList<QStringView> &fields)
{
    auto record = std::make_shared<dxcc>();
    record->prefix = fields.at(0).toString();
    record->basePrefix = CallSign::getBaseCall(record->prefix);
    record->dxccEntity = fields.at(1).toString();
    record->continent = fields.at(2).toString();
    record->ituZone = fields.at(3).toString();
    record->cqZone = fields.at(4).toString();
    record->dxccCode = fields.at(5).toString();
    record->dxcc_numeric = TextNumberValues::intValue(fields.at(5));
    // The seventh field is optional, and only an exact upper-case "E" marks an exception.
    record->exception = fields.size() > 6 && fields.at(6) == QLatin1String("E");
    return record;
}

} // namespace

DxccPrefixTables::DxccPrefixTables() = default;

std::shared_ptr<DxccPrefixTables> DxccPrefixTables::fromListData(const QByteArray &data)
{
    auto tables = std::make_shared<DxccPrefixTables>();
    QList<DxccPtr> exceptionsInFileOrder;
    SkippedLineLog skipped;
    qsizetype lineNumber = 0;
    for (qsizetype start = 0; start < data.size();) {
        // A last line without a newline runs to the end of the data; start then passes the size
        // and ends the loop.
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        const QByteArrayView rawLine(data.constData() + start, end - start);
        start = end + 1;
        // Comments and empty lines are counted as well, so a logged number matches the line's
        // place in the file.
        ++lineNumber;
        if (isCommentOrEmpty(rawLine))
            continue;
        // Checked on the raw bytes, before any decoding is spent on an overlong line.
        if (rawLine.size() > maxLineBytes) {
            skipped.skip(lineNumber, QStringLiteral("longer than %1 bytes").arg(maxLineBytes));
            continue;
        }
        // A new decoder for each line keeps hasError() about that line alone.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString line = decoder.decode(rawLine);
        if (decoder.hasError()) {
            skipped.skip(lineNumber, QStringLiteral("not UTF-8 text"));
            continue;
        }
        // With Windows line ends the last field would otherwise read "E\r" and the exception mark
        // would be missed.
        line.remove(QLatin1Char('\r'));
        const QList<QStringView> fields = QStringView(line).split(QLatin1Char('\t'));
        if (fields.size() < 6) {
            skipped.skip(lineNumber, QStringLiteral("%1 fields, 6 needed").arg(fields.size()));
            continue;
        }
        const DxccPtr record = recordFromFields(fields);
        // m_exceptions is a hash and loses the file order, which the merge below needs to find an
        // entity's first exception.
        if (record->exception)
            exceptionsInFileOrder.append(record);
        tables->addLine(record);
    }
    // Must follow the last line, when it is known which entities have a prefix line, and precede
    // the sort, which has to place the added records.
    tables->mergeExceptionsOfEntitiesWithoutPrefix(exceptionsInFileOrder);
    tables->sortAndIndex();
    tables->indexExceptions();
    tables->m_damagedLineNotes = skipped.lines();
    tables->logDamagedLines();
    return tables;
}

void DxccPrefixTables::logDamagedLines() const
{
    for (const QString &line : m_damagedLineNotes)
        debugLog(line);
}

void DxccPrefixTables::addLine(const DxccPtr &record)
{
    if (record->exception) {
        // Insert replaces, so among exceptions with the same text the last line wins. The number
        // and name indexes below follow the same rule, while m_prefixArray keeps every record.
        m_exceptions.insert(record->prefix, record);
        return;
    }
    m_prefixArray.append(record);
    m_dictionary.insert(record->dxcc_numeric, record);
    m_nameDictionary.insert(record->dxccEntity.toUpper(), record);
    ++m_prefixCount;
}

// An entity known only by full calls still needs a number and a name, so its
// first exception stands for it in the number and name indexes.
void DxccPrefixTables::mergeExceptionsOfEntitiesWithoutPrefix(const QList<DxccPtr> &exceptionsInFileOrder)
{
    for (const DxccPtr &record : exceptionsInFileOrder) {
        // Adding the first exception puts its number in m_dictionary, so later ones of that entity
        // are skipped. A record that a later line with the same prefix replaced in m_exceptions is
        // passed over too. m_prefixCount stays as it is, so it can be lower than the array's size.
        if (m_dictionary.contains(record->dxcc_numeric) || m_exceptions.value(record->prefix) != record)
            continue;
        m_prefixArray.append(record);
        m_dictionary.insert(record->dxcc_numeric, record);
        m_nameDictionary.insert(record->dxccEntity.toUpper(), record);
    }
}

void DxccPrefixTables::sortAndIndex()
{
    // A stable sort leaves prefixes that differ only in case in the order they were added, which
    // decides who wins the base prefix index.
    std::stable_sort(m_prefixArray.begin(), m_prefixArray.end(), [](const DxccPtr &a, const DxccPtr &b) {
        return QString::compare(a->prefix, b->prefix, Qt::CaseInsensitive) < 0;
    });
    for (const DxccPtr &record : std::as_const(m_prefixArray)) {
        // Merged exceptions are listed in the array but stand for one full call, so they must not
        // match as the beginning of others.
        if (record->exception)
            continue;
        if (record->prefix.contains(QLatin1Char('/')))
            m_slashRecords.append(record);
        if (record->basePrefix.isEmpty())
            continue;
        // The first record in sorted order keeps its key.
        const auto [entry, inserted] = m_basePrefixIndex.try_emplace(foldedKey(record->basePrefix), record);
        if (inserted)
            m_longestBasePrefix = std::max(m_longestBasePrefix, record->basePrefix.size());
    }
    // The packed index takes the winners of the folded one, so both answer alike.
    for (const auto &[key, record] : m_basePrefixIndex) {
        // The keys are already folded, so they are packed exactly as they stand.
        PackedCallText::Packed packed;
        const QStringView text(key.data(), qsizetype(key.size()));
        if (!PackedCallText::pack(text, PackedCallText::Letters::Exact, &packed))
            continue;
        // The stored number is the place the record is about to take, so this must come before the
        // push_back: with three records held, 3 is stored and the record lands at [3].
        m_packedBasePrefixIndex.insertIfAbsent(packed, qint32(m_packedBasePrefixRecords.size()));
        m_packedBasePrefixRecords.push_back(record);
        // Base prefixes of one and three characters set bits 1 and 3, giving binary 1010. The
        // shift is defined only for sizes below 32.
        m_packedBasePrefixLengths |= quint32(1) << key.size();
    }
}

void DxccPrefixTables::indexExceptions()
{
    for (auto exception = m_exceptions.cbegin(); exception != m_exceptions.cend(); ++exception) {
        PackedCallText::Packed packed;
        if (!PackedCallText::pack(exception.key(), PackedCallText::Letters::Exact, &packed))
            continue;
        m_packedExceptionIndex.insertIfAbsent(packed, qint32(m_packedExceptionRecords.size()));
        m_packedExceptionRecords.push_back(exception.value());
    }
}

DxccPtr DxccPrefixTables::exception(QStringView call) const
{
    PackedCallText::Packed packed;
    // A miss here is final, because indexExceptions indexed each exception that packs; only a call
    // that does not pack needs the QHash.
    if (PackedCallText::pack(call, PackedCallText::Letters::Exact, &packed)) {
        const qint32 found = m_packedExceptionIndex.find(packed);
        return found == PackedTextIndex::absent ? nullptr : m_packedExceptionRecords[size_t(found)];
    }
    return m_exceptions.value(call.toString());
}

DxccPrefixTables::Match DxccPrefixTables::longestPrefixMatch(QStringView searchText) const
{
    // Nothing beyond the longest base prefix can matter. If that is 4, "DL1ABC" is cut to "DL1A"
    // and tried at lengths 4, 3, 2 and 1, so the first hit is the longest.
    const qsizetype candidateLength = std::min(searchText.size(), m_longestBasePrefix);
    PackedCallText::Packed packed;
    // Empty text takes the folded route too, whose loops then do nothing and return no match.
    if (candidateLength == 0
        || !PackedCallText::pack(searchText.first(candidateLength), PackedCallText::Letters::UpperCased, &packed))
        return longestFoldedPrefixMatch(searchText);
    // A search text that packs can only meet base prefixes that pack.
    for (qsizetype length = candidateLength; length > 0; --length) {
        // Skips the probe for a length that no packed base prefix has.
        if (!(m_packedBasePrefixLengths & (quint32(1) << length)))
            continue;
        const qint32 found = m_packedBasePrefixIndex.find(PackedCallText::prefix(packed, int(length)));
        if (found != PackedTextIndex::absent)
            return Match{m_packedBasePrefixRecords[size_t(found)], length};
    }
    return Match{};
}

DxccPrefixTables::Match DxccPrefixTables::longestFoldedPrefixMatch(QStringView searchText) const
{
    const qsizetype candidateLength = std::min(searchText.size(), m_longestBasePrefix);
    // Folds the search text by the same rule as the stored keys; up to 32 characters need no heap.
    QVarLengthArray<char16_t, 32> folded(candidateLength);
    for (qsizetype i = 0; i < candidateLength; ++i)
        folded[i] = foldUnit(searchText.at(i).unicode());
    for (qsizetype length = candidateLength; length > 0; --length) {
        // The map's transparent hash and comparison accept a view, so trying each length builds no
        // string.
        const auto found = m_basePrefixIndex.find(std::u16string_view(folded.constData(), size_t(length)));
        if (found != m_basePrefixIndex.end())
            return Match{found->second, length};
    }
    return Match{};
}

DxccPrefixTables::Match DxccPrefixTables::longestPrefixMatchWithCountrySuffix(QStringView searchText,
                                                                              QStringView searchSuffix) const
{
    Match best;
    for (const DxccPtr &record : m_slashRecords) {
        const qsizetype length = record->basePrefix.size();
        if (length == 0 || !searchText.startsWith(record->basePrefix, Qt::CaseInsensitive))
            continue;
        // The suffix may stand anywhere in the prefix, so "/A" also accepts a prefix holding
        // "/AB".
        if (!record->prefix.contains(searchSuffix, Qt::CaseInsensitive))
            continue;
        // After a match of length 2 the bar is 3, so another of 3 loses and one of 4 wins and sets
        // it to 5. The length returned is therefore one more than the base prefix that matched.
        if (length > best.length) {
            best.record = record;
            // A later candidate must be longer by two to win.
            best.length = length + 1;
        }
    }
    return best;
}
