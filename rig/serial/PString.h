#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// A length-prefixed byte string, the form every command sent to a radio,
// keyer or rotor and every reply read from one is held in: byte 0 is the
// number of data bytes that follow (0 to 255), and the data may hold any
// byte, zero included. Writers cap the data at 255 bytes.
class PString
{
public:
    static constexpr int capacity = 255;

    PString() = default;
    // Takes at most the first 255 bytes.
    static PString fromBytes(const QByteArray &bytes);
    static PString fromBytes(std::initializer_list<std::uint8_t> bytes);

    int count() const { return m_bytes[0]; }
    bool isEmpty() const { return count() == 0; }
    // Data byte i, 0-based; 0 past the count.
    std::uint8_t at(int i) const { return i >= 0 && i < count() ? m_bytes[std::size_t(i) + 1] : 0; }
    const std::uint8_t *data() const { return m_bytes.data() + 1; }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(data()), count()); }
    // The data read as C text: up to the first zero byte.
    QByteArray text() const;
    bool startsWith(const QByteArray &prefix) const { return bytes().startsWith(prefix); }

    // Appends as much as fits; answers the bytes taken.
    int append(const std::uint8_t *bytes, int length);
    void clear() { m_bytes[0] = 0; }

    bool operator==(const PString &other) const { return bytes() == other.bytes(); }

private:
    std::array<std::uint8_t, 256> m_bytes{};
};
