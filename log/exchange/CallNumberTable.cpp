#include "log/exchange/CallNumberTable.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr qsizetype packedLength = 16;
constexpr qsizetype charactersInLowWord = 9;

// The call packed seven bits a character, upper case: none when it is longer
// than packedLength or holds a character outside 1..127. No character is 0,
// so the zeros after the last one tell the length.
std::optional<std::pair<quint64, quint64>> packedAscii(QStringView call)
{
    if (call.size() > packedLength)
        return std::nullopt;
    quint64 words[2] = {0, 0};
    for (qsizetype index = 0; index < call.size(); ++index) {
        char16_t character = call[index].unicode();
        if (character == 0 || character > 127)
            return std::nullopt;
        if (character >= u'a' && character <= u'z')
            character = char16_t(character - (u'a' - u'A'));
        const qsizetype word = index < charactersInLowWord ? 0 : 1;
        const qsizetype shift = 7 * (word == 0 ? index : index - charactersInLowWord);
        words[word] |= quint64(character) << shift;
    }
    return std::make_pair(words[0], words[1]);
}

} // namespace

CallNumberTable::Key CallNumberTable::keyOf(QStringView call, QString &upper)
{
    if (const auto words = packedAscii(call))
        return Key{words->first, words->second};
    // Upper case first: a letter outside ASCII may turn into one inside it
    // (or into two), and the call is the same as its upper case.
    upper = call.toString().toUpper();
    if (const auto words = packedAscii(upper)) {
        upper.clear();
        return Key{words->first, words->second};
    }
    return Key{quint64(qHash(upper, 0)), unpackedMark};
}

size_t CallNumberTable::slotOf(const Key &key, const QString &upper) const
{
    const size_t mask = m_slots.size() - 1;
    quint64 mixed = key.low * 0x9E3779B97F4A7C15ULL ^ key.high * 0xC2B2AE3D27D4EB4FULL;
    mixed ^= mixed >> 29;
    size_t index = size_t(mixed) & mask;
    while (true) {
        const Slot &slot = m_slots[index];
        if (slot.number == none)
            return index;
        if (slot.key == key && (packed(key) || m_calls[size_t(slot.number)] == upper))
            return index;
        index = (index + 1) & mask;
    }
}

int CallNumberTable::find(QStringView call) const
{
    if (m_slots.empty() || call.isEmpty())
        return none;
    QString upper;
    const Key key = keyOf(call, upper);
    return m_slots[slotOf(key, upper)].number;
}

int CallNumberTable::insert(QStringView call)
{
    Q_ASSERT(!call.isEmpty());
    if (2 * (m_calls.size() + 1) > m_slots.size())
        grow(std::max<size_t>(64, 2 * m_slots.size()));
    QString upper;
    const Key key = keyOf(call, upper);
    Slot &slot = m_slots[slotOf(key, upper)];
    if (slot.number == none) {
        slot.key = key;
        slot.number = int(m_calls.size());
        m_calls.push_back(upper); // empty for a packed call: its slot holds it
    }
    return slot.number;
}

void CallNumberTable::reserve(qsizetype calls)
{
    size_t slotCount = 64;
    while (slotCount < 2 * size_t(std::max<qsizetype>(calls, 0)))
        slotCount *= 2;
    if (slotCount > m_slots.size())
        grow(slotCount);
    m_calls.reserve(size_t(calls));
}

void CallNumberTable::grow(size_t slotCount)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slotCount));
    for (const Slot &slot : old) {
        if (slot.number != none)
            m_slots[slotOf(slot.key, m_calls[size_t(slot.number)])] = slot;
    }
}
