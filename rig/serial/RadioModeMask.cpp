/*
 * Turns lists of mode names into 64-bit masks and back, using each name's position in
 * RadioModeNames as its bit number.
 */
#include "rig/serial/RadioModeMask.h"

#include "rig/core/RadioModeNames.h"

namespace RadioModeMask {

std::uint64_t of(std::initializer_list<const char *> names)
{
    std::uint64_t mask = 0;
    for (const char *name : names) {
        const qsizetype index = RadioModeNames::names().indexOf(QLatin1String(name));
        Q_ASSERT_X(index >= 0, "RadioModeMask::of", name);
        // The assertion disappears in release builds, so an unknown name is skipped here; shifting
        // by -1 would be undefined.
        if (index >= 0)
            mask |= std::uint64_t(1) << index;
    }
    return mask;
}

std::uint64_t defaultSet() { return of({"CW", "LSB", "USB", "FM", "AM"}); }

QStringList names(std::uint64_t mask)
{
    QStringList list;
    for (int index = 0; index < RadioModeNames::count; ++index) {
        if (RadioModeNames::maskHasModeIndex(mask, index))
            list.append(RadioModeNames::names().at(index));
    }
    return list;
}

} // namespace RadioModeMask
