#pragma once

#include <cstdint>

// International Morse by the low seven bits of a character code. Each code
// holds its elements from the most significant bit down (1 = dah, 0 = dit);
// the length says how many of those bits are keyed, 0 meaning nothing is
// keyed (space, "#" and the other characters Morse has no sign for).
extern const std::uint8_t morse_code[128];
extern const std::uint8_t morse_code_len[128];

namespace MorseTable {

// The element at index (0 = first) of the character: true for a dah.
inline bool isDah(unsigned char c, int index)
{
    return (morse_code[c & 127] >> (7 - index)) & 1;
}

inline int length(unsigned char c) { return morse_code_len[c & 127]; }

} // namespace MorseTable
