/*
 * Formats doubles with std::to_chars, which ignores the program's locale, where printf would
 * follow it.
 */
#include "integration/broadcast/CLocaleNumbers.h"

#include <array>
#include <charconv>

namespace {

QString converted(double value, std::chars_format format, int precision)
{
    // The largest double has 309 digits before the point, so with sign and point there is room for
    // 89 decimal places. A result that does not fit comes back as a null text.
    std::array<char, 400> buffer{};
    const std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format,
                                                      precision);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace

QString CLocaleNumbers::fixed(double value, int places)
{
    return converted(value, std::chars_format::fixed, places);
}

QString CLocaleNumbers::shortest(double value)
{
    // Six significant digits without trailing zeros, as "%g" does: 100.0 gives "100" and 1234567.0
    // gives "1.23457e+06".
    return converted(value, std::chars_format::general, 6);
}
