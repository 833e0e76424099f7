/*
 * Both factories and append share one clamp, so the length byte cannot overflow.
 */
#include "rig/serial/PString.h"

#include <algorithm>
#include <cstring>

PString PString::fromBytes(const QByteArray &bytes)
{
    PString string;
    string.append(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
    return string;
}

PString PString::fromBytes(std::initializer_list<std::uint8_t> bytes)
{
    PString string;
    string.append(bytes.begin(), int(bytes.size()));
    return string;
}

QByteArray PString::text() const
{
    const QByteArray all = bytes();
    const qsizetype zero = all.indexOf('\0');
    return zero < 0 ? all : all.left(zero);
}

int PString::append(const std::uint8_t *bytes, int length)
{
    // With 250 bytes held, appending 10 takes 5; a negative length takes none. The length byte is
    // updated after the copy, because count() marks where the new data starts.
    const int taken = std::clamp(length, 0, capacity - count());
    if (taken > 0)
        std::memcpy(m_bytes.data() + 1 + count(), bytes, std::size_t(taken));
    m_bytes[0] = std::uint8_t(count() + taken);
    return taken;
}
