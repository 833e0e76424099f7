/*
 * Turns the filter indexes a Kenwood radio reports into a passband width in hertz. The public
 * function picks a calculation by radio type, and each one looks up a high cut and a low cut in
 * its tables. Low cuts are stored as negative numbers, so the width is a plain sum. A result of 0
 * means that no width is known for that radio, mode or index.
 */
#include "rig/serial/KenwoodFilterWidths.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr int ts480 = 4;
constexpr int ts590s = 6;
constexpr int ts890s = 12;
constexpr int ts2000 = 16;

// Mode numbers the tables depend on.
constexpr unsigned cw = 1, cwReverse = 2, lsb = 7, lsbData = 8, usb = 12, usbData = 13, fm = 18, fmData = 19, am = 24,
                   amData = 25;

// A high cut missing from its table leaves only the negative low cut, which
// is no width.
unsigned nonNegative(int hertz) { return hertz > 0 ? unsigned(hertz) : 0; }

// An index past the end counts as 0 instead of reading outside the table. A missing low cut thus
// leaves the full high cut as the width.
int entry(const std::vector<int> &table, unsigned index) { return index < table.size() ? table[index] : 0; }

// A low-cut table whose index 0 means "no cut".
int lowCutFromOne(const std::vector<int> &fromIndexOne, unsigned index)
{
    return index == 0 ? 0 : entry(fromIndexOne, index - 1);
}

// Includes last when the steps land on it. The step must not be 0, or the loop would not end when
// first is at or above last; a step in the wrong direction gives an empty list.
std::vector<int> steps(int first, int last, int step)
{
    std::vector<int> values;
    for (int value = first; step > 0 ? value <= last : value >= last; value += step)
        values.push_back(value);
    return values;
}

std::vector<int> joined(std::vector<int> head, std::initializer_list<int> tail)
{
    head.insert(head.end(), tail);
    return head;
}

// AM has its own short tables; every other mode shares the second pair. High index 5 and low index
// 2 give 2500 - 100 = 2400 Hz. In AM, high index 4 is past the table, so the sum is not positive
// and the width is 0.
unsigned ts480Width(unsigned mode, unsigned low, unsigned high)
{
    static const std::vector<int> amHigh{2500, 3000, 4000, 5000};
    static const std::vector<int> amLow{-10, -100, -200, -500};
    static const std::vector<int> otherHigh{1400, 1600, 1800, 2000, 2200, 2500, 2600, 2800, 3000, 3400, 4000, 5000};
    static const std::vector<int> otherLow{-10, -50, -100, -200, -300, -400, -500, -600, -700, -800, -900, -1000};
    if (mode == am)
        return nonNegative(entry(amHigh, high) + entry(amLow, low));
    return nonNegative(entry(otherHigh, high) + entry(otherLow, low));
}

unsigned ts590Width(char dataMode, unsigned low, unsigned high)
{
    static const std::vector<int> dataWidth{50, 80, 100, 150, 200, 250, 300, 400, 500, 600, 1000, 1500, 2000, 2500};
    static const std::vector<int> highCut{1000, 1200, 1400, 1600, 1800, 2000, 2200,
                                          2400, 2600, 2800, 3000, 3400, 4000, 5000};
    static const std::vector<int> lowCut{-50, -100, -200, -300, -400, -500, -600, -700, -800, -900, -1000};
    // Tested as a number, so off must be passed as 0; the character '0' would count as on. In data
    // mode the low index selects the width itself and the high index is ignored: index 5 is 250
    // Hz.
    if (dataMode)
        return nonNegative(entry(dataWidth, low));
    // Low index 4 is the fourth entry, -300, and high index 9 is 2800, which makes 2500 Hz.
    return nonNegative(lowCutFromOne(lowCut, low) + entry(highCut, high));
}

unsigned ts890Width(unsigned mode, unsigned low, unsigned high)
{
    static const std::vector<int> cwWidth{50,  80,  100, 150, 200, 250, 300,  350,  400, 450,
                                          500, 600, 700, 800, 900, 1000, 1500, 2000, 2500};
    static const std::vector<int> fmLowFromOne{-50, -100, -200, -300, -400, -500, -600, -700, -800, -900, -1000};
    static const std::vector<int> fmHigh = joined(steps(1000, 3000, 100), {3400, 4000, 5000});
    static const std::vector<int> amLowFromOne{-100, -200, -300};
    static const std::vector<int> amHigh = joined(steps(2000, 3000, 100), {3500, 4000, 5000});
    // Index 1 is -50, index 2 is -100 and index 21 is -2000. The -50 is added by hand because it
    // does not fit the steps of 100. The list is built once, on the first call.
    static const std::vector<int> ssbLowFromOne = [] {
        std::vector<int> values{-50};
        const std::vector<int> rest = steps(-100, -2000, -100);
        values.insert(values.end(), rest.begin(), rest.end());
        return values;
    }();
    static const std::vector<int> ssbHigh = joined(steps(600, 3000, 100), {3400, 4000, 5000});
    switch (mode) {
    case cw:
    case cwReverse:
        // CW has a single width instead of two cuts, chosen by the low index: 10 is 500 Hz.
        return nonNegative(entry(cwWidth, low));
    case fm:
    case fmData:
        return nonNegative(lowCutFromOne(fmLowFromOne, low) + entry(fmHigh, high));
    case am:
    case amData:
        return nonNegative(lowCutFromOne(amLowFromOne, low) + entry(amHigh, high));
    case lsb:
    case lsbData:
    case usb:
    case usbData:
        // Low index 4 is -300 and high index 22 is 600 + 22 × 100 = 2800, which makes 2500 Hz.
        return nonNegative(lowCutFromOne(ssbLowFromOne, low) + entry(ssbHigh, high));
    default:
        return 0;
    }
}

} // namespace

// The mode matters to the TS-480, TS-2000 and TS-890S, the data flag to the TS-590S alone. Other
// radio types get 0.
unsigned KenwoodFilterWidths::kenwoodFilterIndexToPassBandWidth(int radioType, unsigned mode, char dataMode,
                                                                unsigned lowCutIndex, unsigned highCutIndex)
{
    switch (radioType) {
    case ts480:
    case ts2000:
        return ts480Width(mode, lowCutIndex, highCutIndex);
    case ts590s:
        return ts590Width(dataMode, lowCutIndex, highCutIndex);
    case ts890s:
        return ts890Width(mode, lowCutIndex, highCutIndex);
    default:
        return 0;
    }
}
