#pragma once

#include <QString>
#include <QStringView>

// Short call-sign texts packed six bits a character into 96 bits: letters,
// digits and the marks calls and prefixes use. Packed texts hash and compare
// as two integers and sit inline in hash-table slots, which keeps the hot
// look-ups of the prefix list and the call cache free of heap pointers.
// The packing is exact: two texts pack alike only when they are equal (after
// upper-casing, when asked for).
class PackedCallText
{
public:
    static constexpr int maxLength = 16;

    struct Packed
    {
        quint64 low = 0;
        quint32 high = 0;
        bool isEmpty() const { return low == 0 && high == 0; }
        friend bool operator==(const Packed &a, const Packed &b) { return a.low == b.low && a.high == b.high; }
    };

    enum class Letters {
        UpperCased, // a-z taken as A-Z
        Exact,      // a-z do not pack
    };

    // Appends the text at the position; false when it does not fit in
    // maxLength characters or holds a character outside the alphabet.
    static bool append(QStringView text, Letters letters, int &position, unsigned __int128 &bits);
    static bool pack(QStringView text, Letters letters, Packed *packed);
    static Packed fromBits(unsigned __int128 bits);
    // The first length characters of a packed text.
    static Packed prefix(const Packed &packed, int length);
    static QString unpack(const Packed &packed);
    static quint64 hash(const Packed &packed);
};
