#include "records/QSOTextFields.h"

#include <bit>
#include <utility>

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
    const int count = storedCount();
    if (count > 0) {
        m_values = std::make_unique<QString[]>(count);
        for (int i = 0; i < count; ++i)
            m_values[i] = other.m_values[i];
    }
}

QSOTextFields &QSOTextFields::operator=(const QSOTextFields &other)
{
    if (this != &other) {
        QSOTextFields copy(other);
        *this = std::move(copy);
    }
    return *this;
}

QSOTextFields::QSOTextFields(QSOTextFields &&other) noexcept
    : m_present(std::exchange(other.m_present, 0))
    , m_stored(std::exchange(other.m_stored, 0))
    , m_values(std::move(other.m_values))
{
}

QSOTextFields &QSOTextFields::operator=(QSOTextFields &&other) noexcept
{
    m_present = std::exchange(other.m_present, 0);
    m_stored = std::exchange(other.m_stored, 0);
    m_values = std::move(other.m_values);
    return *this;
}

QSOTextFields::~QSOTextFields() = default;

QString QSOTextFields::value(int index) const
{
    return view(index);
}

const QString &QSOTextFields::view(int index) const
{
    Q_ASSERT(index >= 0 && index < maxFields);
    if (m_stored & bit(index))
        return m_values[slotOf(index)];
    if (m_present & bit(index))
        return emptyText();
    return nullText();
}

void QSOTextFields::setValue(int index, QString value)
{
    Q_ASSERT(index >= 0 && index < maxFields);
    const quint64 mask = bit(index);
    if (value.isNull())
        m_present &= ~mask;
    else
        m_present |= mask;

    if (value.isEmpty()) {
        if (m_stored & mask)
            removeSlot(index);
    } else if (m_stored & mask) {
        m_values[slotOf(index)] = std::move(value);
    } else {
        insertSlot(index, std::move(value));
    }
}

void QSOTextFields::setValues(quint64 fields, QString *values)
{
    quint64 present = m_present;
    quint64 stored = m_stored;
    for (quint64 rest = fields; rest; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        Q_ASSERT(index < maxFields);
        const quint64 mask = bit(index);
        present = values[index].isNull() ? present & ~mask : present | mask;
        stored = values[index].isEmpty() ? stored & ~mask : stored | mask;
    }
    const int count = countBits(stored);
    std::unique_ptr<QString[]> newValues = count > 0 ? std::make_unique<QString[]>(count) : nullptr;
    int position = 0;
    for (quint64 rest = stored; rest; rest &= rest - 1) {
        const int index = std::countr_zero(rest);
        if (fields & bit(index))
            newValues[position++] = std::move(values[index]);
        else
            newValues[position++] = std::move(m_values[slotOf(index)]);
    }
    m_present = present;
    m_stored = stored;
    m_values = std::move(newValues);
}

int QSOTextFields::slotOf(int index) const
{
    return countBits(m_stored & (bit(index) - 1));
}

int QSOTextFields::storedCount() const
{
    return countBits(m_stored);
}

// The slot array is kept exactly as long as the number of non-empty fields:
// a contact is written a few times and read very often, so room matters more
// than the cost of a reallocation per new value.
void QSOTextFields::insertSlot(int index, QString value)
{
    const int count = storedCount();
    const int slot = slotOf(index);
    auto values = std::make_unique<QString[]>(count + 1);
    for (int i = 0; i < slot; ++i)
        values[i] = std::move(m_values[i]);
    values[slot] = std::move(value);
    for (int i = slot; i < count; ++i)
        values[i + 1] = std::move(m_values[i]);
    m_values = std::move(values);
    m_stored |= bit(index);
}

void QSOTextFields::removeSlot(int index)
{
    const int count = storedCount();
    const int slot = slotOf(index);
    m_stored &= ~bit(index);
    if (count == 1) {
        m_values.reset();
        return;
    }
    auto values = std::make_unique<QString[]>(count - 1);
    for (int i = 0; i < slot; ++i)
        values[i] = std::move(m_values[i]);
    for (int i = slot + 1; i < count; ++i)
        values[i - 1] = std::move(m_values[i]);
    m_values = std::move(values);
}
