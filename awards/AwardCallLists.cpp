#include "awards/AwardCallLists.h"

#include <QHash>

namespace {

constexpr std::size_t firstRoom = 8;

} // namespace

AwardCallLists::AwardCallLists(std::size_t rows)
    : m_keys(rows)
{
}

void AwardCallLists::addRow() { m_keys.emplace_back(); }

std::uint64_t AwardCallLists::keyOf(const QString &call)
{
    constexpr qsizetype packedLength = 9;
    if (call.size() <= packedLength) {
        std::uint64_t key = 0;
        bool packs = true;
        for (const QChar character : call) {
            const char16_t unit = character.unicode();
            if (unit == 0 || unit >= 0x80) {
                packs = false;
                break;
            }
            key = key << 7 | unit;
        }
        // No character is 0, so the leading empty groups tell the length.
        if (packs)
            return key;
    }
    return std::uint64_t(qHash(call)) | hashedKeyBit;
}

void AwardCallLists::addOnce(std::size_t row, QStringList &calls, const QString &call)
{
    std::vector<std::uint64_t> &keys = m_keys[row];
    const std::uint64_t key = keyOf(call);
    const bool exact = isExactKey(key);
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (keys[index] == key && (exact || calls.at(qsizetype(index)) == call))
            return;
    }
    if (keys.empty()) {
        // Rows mostly hold a few dozen calls: start with room for some, so
        // the lists are not regrown call by call.
        keys.reserve(firstRoom);
        calls.reserve(firstRoom);
    }
    keys.push_back(key);
    calls.append(call);
}
