#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

// The calls a pass keeps for each row of a table, each call once, in the
// order first counted. A key of each row's calls is kept beside its list, so
// a contact's call is compared with keys close together rather than with
// kept texts scattered over the heap: a set compares the text of every call
// its probe meets, and most calls in a log have the same length.
class AwardCallLists
{
public:
    explicit AwardCallLists(std::size_t rows = 0);
    // Makes room for one more row at the end.
    void addRow();
    // Appends call to calls, the list of row, unless it holds it already.
    void addOnce(std::size_t row, QStringList &calls, const QString &call);

    // A call of up to nine ASCII characters other than NUL, packed seven bits
    // a character: equal keys are equal calls. Any other text gets its hash
    // with the top bit set, and equal keys must still compare their texts.
    static std::uint64_t keyOf(const QString &call);
    static bool isExactKey(std::uint64_t key) { return !(key & hashedKeyBit); }

private:
    static constexpr std::uint64_t hashedKeyBit = std::uint64_t(1) << 63;

    std::vector<std::vector<std::uint64_t>> m_keys;
};
