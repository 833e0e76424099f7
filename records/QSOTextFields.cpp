/*
 * Packs a record's non-empty texts into one block and finds each by counting mask bits, so no
 * table of positions is kept. A field's slot number is the count of stored fields of its kind, own
 * or shared, below it. Reads go through view, which settles absent and empty fields from the masks
 * alone. Writes that change which slots exist go through assign, which builds a new block and
 * moves the kept values over. The block does not hold its stored mask, so m_stored must match it
 * at every call.
 */
#include "records/QSOTextFields.h"

#include "platform/RecordArena.h"
#include "records/QSOSharedText.h"

#include <bit>
#include <new>
#include <utility>

// The block of one record: this header, then a QString for every stored
// field of the record's own, then a pointer for every shared one, each run in
// field order. The block is a piece of a RecordArena when the record was
// read with one, else it is on the heap.
struct QSOTextFields::Block
{
    // Field indexes end at 62, so bit 63 is free for this flag and a count below a field's bit
    // never includes it.
    static constexpr quint64 inArenaBit = quint64(1) << maxFields;
    quint64 header; // stored fields held as a QSOSharedText, and inArenaBit

    quint64 shared() const { return header & ~inArenaBit; }
    QString *owned() { return reinterpret_cast<QString *>(this + 1); }
    // The pointers start after the last QString, so finding them takes the same stored mask the
    // block was made with.
    const QSOSharedText **sharedSlots(quint64 stored)
    {
        return reinterpret_cast<const QSOSharedText **>(owned() + countBits(stored & ~shared()));
    }
    // Where the field's value is; `stored` says which fields have a slot.
    const QString &text(quint64 stored, int index)
    {
        // With fields 2, 5 and 9 stored and 5 shared, field 9 has one own field below it and is
        // owned()[1]; field 5 has no shared field below it and is pointer 0.
        const quint64 below = bit(index) - 1;
        if (header & bit(index))
            return sharedSlots(stored)[countBits(header & below)]->text();
        return owned()[countBits(stored & ~header & below)];
    }

    // Sets only the header: the caller must construct every QString and fill every pointer before
    // the block is read or destroyed.
    static Block *create(quint64 stored, quint64 shared, RecordArena *arena = nullptr)
    {
        // This keeps m_block null exactly when m_stored is zero.
        if (!stored)
            return nullptr;
        const size_t size = sizeof(Block) + size_t(countBits(stored & ~shared)) * sizeof(QString)
                            + size_t(countBits(shared)) * sizeof(QSOSharedText *);
        if (arena)
            return new (arena->allocate(size, alignof(Block))) Block{shared | inArenaBit};
        return new (::operator new(size)) Block{shared};
    }
    // Ends every value still in the block (a shared slot taken away is null).
    static void destroy(Block *block, quint64 stored)
    {
        if (!block)
            return;
        QString *owned = block->owned();
        const int ownedCount = countBits(stored & ~block->shared());
        for (int i = 0; i < ownedCount; ++i)
            owned[i].~QString();
        const QSOSharedText **shared = block->sharedSlots(stored);
        const int sharedCount = countBits(block->shared());
        for (int i = 0; i < sharedCount; ++i) {
            if (shared[i])
                shared[i]->release();
        }
        // The memory goes back the way it came, and this flag is what tells which way that was.
        if (block->header & inArenaBit)
            RecordArena::release(block);
        else
            ::operator delete(block);
    }
};
// The slots follow the header without padding, which works only while neither kind needs stricter
// alignment than it.
static_assert(alignof(QString) <= alignof(quint64) && alignof(QSOSharedText *) <= alignof(quint64));
namespace {

// Static data: handing it out costs neither an allocation nor a reference count.
const QString &emptyText()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

const QString &nullText()
{
    static const QString null;
    return null;
}

} // namespace

QSOTextFields::QSOTextFields(const QSOTextFields &other)
    : m_present(other.m_present)
    , m_stored(other.m_stored)
{
    if (!other.m_block)
        return;
    // With no arena passed, the copy goes on the heap even when the source lies in an arena.
    m_block = Block::create(m_stored, other.m_block->shared());
    const int ownedCount = countBits(m_stored & ~m_block->shared());
    for (int i = 0; i < ownedCount; ++i)
        new (m_block->owned() + i) QString(other.m_block->owned()[i]);
    const QSOSharedText **from = other.m_block->sharedSlots(m_stored);
    const QSOSharedText **to = m_block->sharedSlots(m_stored);
    const int sharedCount = countBits(m_block->shared());
    for (int i = 0; i < sharedCount; ++i) {
        // Each block owns one reference per pointer, which destroy drops.
        from[i]->retain();
        to[i] = from[i];
    }
}

QSOTextFields &QSOTextFields::operator=(const QSOTextFields &other)
{
    if (this != &other) {
        // Copying first means that an allocation that throws leaves this record unchanged.
        QSOTextFields copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Clearing the source's masks along with its block leaves it a usable record with every field
// absent.
QSOTextFields::QSOTextFields(QSOTextFields &&other) noexcept
    : m_present(std::exchange(other.m_present, 0))
    , m_stored(std::exchange(other.m_stored, 0))
    , m_block(std::exchange(other.m_block, nullptr))
{
}

QSOTextFields &QSOTextFields::operator=(QSOTextFields &&other) noexcept
{
    if (this != &other) {
        clear();
        m_present = std::exchange(other.m_present, 0);
        m_stored = std::exchange(other.m_stored, 0);
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

QSOTextFields::~QSOTextFields()
{
    clear();
}

void QSOTextFields::clear()
{
    // destroy counts the slots from the old mask, so the masks are zeroed only afterwards.
    Block::destroy(m_block, m_stored);
    m_block = nullptr;
    m_present = 0;
    m_stored = 0;
}

QString QSOTextFields::value(int index) const
{
    return view(index);
}

const QString &QSOTextFields::view(int index) const
{
    Q_ASSERT(index >= 0 && index < maxFields);
    // A stored field has its present bit set too, so the stored mask must be tested first.
    if (m_stored & bit(index))
        return m_block->text(m_stored, index);
    if (m_present & bit(index))
        return emptyText();
    return nullText();
}

void QSOTextFields::prefetchValue(int index) const
{
    if (!(m_stored & bit(index)))
        return;
    const quint64 below = bit(index) - 1;
    const quint64 shared = m_block->shared();
    // A shared text has its QSOSharedText object fetched, an own one its characters.
    if (shared & bit(index))
        __builtin_prefetch(m_block->sharedSlots(m_stored)[countBits(shared & below)]);
    else
        __builtin_prefetch(m_block->owned()[countBits(m_stored & ~shared & below)].constData());
}

// Works in two passes: the first settles the new masks and moves nothing, the second fills the new
// block.
template <typename ValueAt>
void QSOTextFields::assign(quint64 fields, const ValueAt &valueAt, quint64 sharedFields,
                           const QSOSharedText *const *shared, RecordArena *arena)
{
    sharedFields &= fields;
    // The old masks are kept because they alone locate slots in the old block.
    const quint64 oldStored = m_stored;
    const quint64 oldShared = m_block ? m_block->shared() : 0;
    quint64 present = m_present;
    quint64 stored = m_stored;
    quint64 sharedMask = oldShared;
    // Each step drops the lowest set bit, so fields come in rising order: 0b10100 gives 2, then 4.
    for (quint64 rest = fields; rest; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        Q_ASSERT(index < maxFields);
        const quint64 mask = bit(index);
        const QString &text = (sharedFields & mask) ? shared[index]->text() : valueAt(index);
        // A null text clears both bits; an empty one is present but gets no slot.
        present = text.isNull() ? present & ~mask : present | mask;
        stored = text.isEmpty() ? stored & ~mask : stored | mask;
        sharedMask = (sharedFields & mask) && !text.isEmpty() ? sharedMask | mask : sharedMask & ~mask;
    }

    // Allocated before anything is moved, so a throw here leaves the record and the caller's
    // values as they were.
    Block *block = Block::create(stored, sharedMask, arena);
    int ownedPosition = 0;
    int sharedPosition = 0;
    // Rising field order makes the running positions equal the counts text() uses. Adding own
    // field 7 to own fields 2 and 9 moves field 9 from slot 1 to slot 2.
    for (quint64 rest = stored; rest; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        const quint64 mask = bit(index);
        const quint64 below = mask - 1;
        if (sharedMask & mask) {
            const QSOSharedText *text;
            if (fields & mask) {
                text = shared[index];
                // Taken before the old block is destroyed, so setting a field to the shared text
                // it already holds cannot drop the count to zero.
                text->retain();
            } else {
                // Taken over from the old block: its reference moves along.
                text = std::exchange(m_block->sharedSlots(oldStored)[countBits(oldShared & below)], nullptr);
            }
            block->sharedSlots(stored)[sharedPosition++] = text;
        } else {
            QString *slot = block->owned() + ownedPosition++;
            if (fields & mask)
                new (slot) QString(std::move(valueAt(index)));
            else
                new (slot) QString(std::move(m_block->owned()[countBits(oldStored & ~oldShared & below)]));
        }
    }
    // Ends the moved-from strings and releases the shared texts that were replaced.
    Block::destroy(m_block, oldStored);
    m_block = block;
    m_present = present;
    m_stored = stored;
}

void QSOTextFields::setValue(int index, QString value)
{
    Q_ASSERT(index >= 0 && index < maxFields);
    const quint64 mask = bit(index);
    // No slot appears or goes away, so the present bit is all that changes.
    if (value.isEmpty() && !(m_stored & mask)) {
        m_present = value.isNull() ? m_present & ~mask : m_present | mask;
        return;
    }
    // A text of the record's own replaced by another keeps its slot.
    if (!value.isEmpty() && (m_stored & mask) && !(m_block->shared() & mask)) {
        // Both mask bits are already set, and the other slots stay where they are.
        m_block->owned()[countBits(m_stored & ~m_block->shared() & (mask - 1))] = std::move(value);
        return;
    }
    // A block of its own on the heap: the record's arena, if any, is done.
    assign(mask, [&value](int) -> QString & { return value; }, 0, nullptr, nullptr);
}

void QSOTextFields::setValues(quint64 fields, QString *values, quint64 sharedFields,
                              const QSOSharedText *const *shared, RecordArena *arena)
{
    // Handing out references lets assign move from the array; it is indexed by field number, so it
    // must reach the highest own field set.
    assign(fields, [values](int index) -> QString & { return values[index]; }, sharedFields, shared, arena);
}
