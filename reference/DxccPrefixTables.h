#pragma once

#include "reference/PackedTextIndex.h"
#include "reference/dxcc.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class DxccPrefixTables;
using DxccPrefixTablesPtr = std::shared_ptr<const DxccPrefixTables>;

// Everything one load of the prefix list produces, built aside and never
// changed once published: readers hold a pointer to a complete, sorted list
// while the next load builds its own.
//
// Besides the lists themselves it keeps a longest-match index of the base
// prefixes, so resolving a call costs a few hash probes instead of a walk of
// the whole list, with the walk's result: the longest base prefix that begins
// the call, and among equally long ones the first in sorted order.
class DxccPrefixTables
{
public:
    // Lines longer than this are damaged data, not prefix lines.
    static constexpr qsizetype maxLineBytes = 4096;
    static constexpr int maxSkippedLinesLogged = 20;

    // Outcome of a longest-prefix match: the record (or none) and the best length.
    struct Match
    {
        DxccPtr record;
        qsizetype length = 0;
    };

    // The records of the resolver's fixed corrections, taken from the list.
    struct SpecialRecords
    {
        DxccPtr usa;
        DxccPtr asiaticRussia;
        DxccPtr europeanRussia;
        DxccPtr kaliningrad;
        DxccPtr antarctica;
        DxccPtr invalid;
    };

    // An empty list: what readers see before the first load.
    DxccPrefixTables();

    // Parses the bytes of dxcclist.dat. Damaged lines (fewer than six fields,
    // bytes that are not UTF-8, overlong) are skipped with a log line each
    // (the first few, then a count).
    static std::shared_ptr<DxccPrefixTables> fromListData(const QByteArray &data);

    // Logs the damaged lines of the parse again, as it did (a list kept from
    // an earlier parse of the same bytes says what a new parse would have).
    void logDamagedLines() const;

    // Sets the special records; called once by the loader before publishing.
    void setSpecialRecords(SpecialRecords records) { m_special = std::move(records); }
    const SpecialRecords &special() const { return m_special; }

    // Every prefix record plus the exceptions of entities without a prefix
    // line, sorted by prefix without regard to case.
    const QList<DxccPtr> &dxccPrefixArray() const { return m_prefixArray; }
    const QHash<qint32, DxccPtr> &dxccDictionary() const { return m_dictionary; }
    const QHash<QString, DxccPtr> &dxccNameDictionary() const { return m_nameDictionary; }
    const QHash<QString, DxccPtr> &dxccExceptionsDictionary() const { return m_exceptions; }

    // The exception stored under exactly this text (case counts), or none.
    DxccPtr exception(QStringView call) const;

    int prefixCount() const { return m_prefixCount; }
    int exceptionCount() const { return int(m_exceptions.size()); }

    // Longest base prefix that begins the search text, case-insensitively.
    Match longestPrefixMatch(QStringView searchText) const;
    // The same with a country suffix: only records whose prefix holds the
    // search suffix ("/A") count, and a later one must beat the best length
    // plus one.
    Match longestPrefixMatchWithCountrySuffix(QStringView searchText, QStringView searchSuffix) const;

private:
    void addLine(const DxccPtr &record);
    void mergeExceptionsOfEntitiesWithoutPrefix(const QList<DxccPtr> &exceptionsInFileOrder);
    void sortAndIndex();
    void indexExceptions();
    Match longestFoldedPrefixMatch(QStringView searchText) const;

    // Folded keys compare like a case-insensitive comparison of the texts.
    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view key) const { return std::hash<std::u16string_view>()(key); }
    };
    using PrefixIndex = std::unordered_map<std::u16string, DxccPtr, KeyHash, std::equal_to<>>;

    QList<DxccPtr> m_prefixArray;
    QHash<qint32, DxccPtr> m_dictionary;
    QHash<QString, DxccPtr> m_nameDictionary;
    QHash<QString, DxccPtr> m_exceptions;
    int m_prefixCount = 0;
    SpecialRecords m_special;
    QStringList m_damagedLineNotes;

    PrefixIndex m_basePrefixIndex;
    qsizetype m_longestBasePrefix = 0;
    // The same index for base prefixes that pack (nearly all): a search text
    // packs once, and each shorter prefix of it is a mask away.
    PackedTextIndex m_packedBasePrefixIndex;
    std::vector<DxccPtr> m_packedBasePrefixRecords;
    quint32 m_packedBasePrefixLengths = 0; // bit n: some base prefix of n characters

    // Exceptions whose call packs, for look-ups without a QString.
    PackedTextIndex m_packedExceptionIndex;
    std::vector<DxccPtr> m_packedExceptionRecords;
    // Prefix records holding "/", in sorted order: the only possible matches
    // when a country suffix is searched.
    QList<DxccPtr> m_slashRecords;
};
