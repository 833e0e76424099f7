/*
 * Works out what a radio model can do from its type number alone. forType() first looks the type
 * up in the model table and returns the struct's defaults if it is no real model; otherwise it
 * fills each flag from one of the predicates above it. Predicates starting with "in" list the
 * types that have an ability, while those starting with "without" list the exceptions and are
 * negated. A model missing from every list therefore still gets VFO, split and S-meter support,
 * but no CW, PTT or tuning.
 */
#include "rig/core/RadioCapabilities.h"

#include "rig/core/RadioModelTable.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// A list of types and closed ranges; a range may span separators, which are
// never models and so never match.
class TypeSet
{
public:
    // Ranges may come in any order or overlap, since contains() scans them one by one; a pair with
    // the larger number first matches nothing.
    TypeSet(std::initializer_list<std::pair<int, int>> ranges) : m_ranges(ranges) {}

    bool contains(int type) const
    {
        for (const auto &[first, last] : m_ranges) {
            // Both ends belong to the range: R{4, 6} matches 4, 5 and 6 but not 7.
            if (type >= first && type <= last)
                return true;
        }
        return false;
    }

private:
    std::vector<std::pair<int, int>> m_ranges;
};

using R = std::pair<int, int>;
constexpr R one(int type) { return {type, type}; }

// RadioCWSender goes by its own groupOf() and not by this flag, so giving a new model radio CW
// takes an entry in both places.
bool inCanDoRadioCW(int t)
{
    // Built on the first call and only read afterwards, as are the other static sets here, so
    // later calls cost just the scan.
    static const TypeSet set{R{4, 6}, one(11), one(12), one(15), one(16), one(28), one(45), one(46), one(50),
                             one(52), one(54), one(56), one(58), one(63), R{106, 110}, one(116), one(120),
                             one(133), R{135, 143}, R{148, 151}, one(154), one(156)};
    return set.contains(t);
}

bool inSoftwarePTT(int t)
{
    static const TypeSet set{R{0, 16},   R{25, 29},  R{35, 39},  R{41, 43},  one(45),  one(46),  R{49, 63},
                             R{71, 94},  R{96, 98},  R{106, 110}, one(116), one(120), one(121), one(133),
                             R{135, 143}, one(145), one(146), R{148, 152}, one(154), one(156)};
    return set.contains(t);
}

bool withoutVFO(int t)
{
    static const TypeSet set{one(19), one(21), one(68), one(69), one(99), R{102, 104}, one(117), one(119)};
    return set.contains(t);
}

// Differs from withoutVFO() only in its last entry: 118 has VFO control but no split, and 119 has
// split but no VFO control.
bool withoutSplit(int t)
{
    static const TypeSet set{one(19), one(21), one(68), one(69), one(99), R{102, 104}, one(117), one(118)};
    return set.contains(t);
}

bool withoutActiveReceiveVFO(int t)
{
    static const TypeSet set{one(82), one(88), R{107, 110}, one(133)};
    return set.contains(t);
}

// Types 82 and 88 are also in withoutActiveReceiveVFO(), so they lose both abilities; 75 and 76
// lose only this one.
bool withoutSplitVFOMode(int t)
{
    static const TypeSet set{one(75), one(76), one(82), one(88)};
    return set.contains(t);
}

bool inVolumeAndSquelch(int t)
{
    static const TypeSet set{R{4, 6},    one(12),    one(15),    one(16),    one(28),  one(29),  one(33),
                             R{49, 52},  R{54, 61},  R{68, 79},  one(82),    one(84),  one(88),  one(96),
                             one(97),    R{107, 110}, R{117, 119}, R{133, 143}, one(145), one(146), R{148, 152},
                             one(154),   one(156)};
    return set.contains(t);
}

bool inReportPower(int t)
{
    static const TypeSet set{R{4, 6},     one(11),    one(12),  one(15),  one(16),    R{27, 29}, one(33),
                             R{49, 56},   R{58, 61},  one(63),  R{71, 79}, one(82),   one(84),   one(88),
                             one(93),     one(96),    one(97),  R{106, 110}, one(116), one(120), one(121),
                             R{133, 143}, one(145),   one(146), R{148, 151}, one(154), one(156)};
    return set.contains(t);
}

// An exception list, so a newly added model is taken to have an S-meter until it is entered here.
bool withoutSMeter(int t)
{
    static const TypeSet set{R{0, 2},  one(17),  one(20),  one(21),  one(25),  one(26),  R{34, 36}, one(39),
                             one(40),  R{44, 48}, one(64), one(102), one(116), one(122), one(123), one(130),
                             one(131)};
    return set.contains(t);
}

bool inAlternateVFORead(int t)
{
    static const TypeSet set{R{0, 17},  one(28),   one(52),  R{55, 61}, one(63),    R{71, 79}, one(82),
                             one(84),   one(88),   one(97),  one(98),   R{106, 110}, one(116), one(121),
                             one(133),  R{135, 143}, R{148, 152}, one(154), one(156)};
    return set.contains(t);
}

// 4 and 6 are entered singly because 5 is not in the set; joining them into a range would add it.
bool inPowerStandBy(int t)
{
    static const TypeSet set{one(4),  one(6),  one(12), one(15),     one(16),  R{71, 74}, one(79), one(82),
                             one(84), one(88), one(93), one(94),     one(96),  R{107, 110}, one(133), one(156)};
    return set.contains(t);
}

bool inSetTime(int t)
{
    static const TypeSet set{one(28), one(29), one(49), one(52), R{55, 61}, one(63), R{71, 74}, one(82),
                             one(88), one(96)};
    return set.contains(t);
}

// Of the types 107 to 110 only the two ends are listed, so this must not be folded into a range as
// in the other sets.
bool inSecondReceiver(int t)
{
    static const TypeSet set{one(15), one(56),  one(58),     one(73),    one(74), one(77),
                             one(78), one(107), one(110), R{135, 143}, R{148, 152}, one(154)};
    return set.contains(t);
}

bool inAudioRouting(int t) { return t == 6 || t == 12 || t == 15; }

// The same span that RadioCWSender::groupOf() puts in its Flex group.
bool inCanTune(int t) { return t >= 135 && t <= 143; }

} // namespace

RadioCapabilities RadioCapabilities::forType(int type, std::optional<bool> volumeAndSquelchPref)
{
    RadioCapabilities caps;
    const std::optional<RadioModel> item = RadioModelTable::model(type);
    // Separators have to leave here, because the wide ranges answer yes to any number inside them,
    // and the negated lists to any number they do not name.
    if (!item || item->family == RadioFamily::Separator)
        return caps;
    caps.mCanDoRadioCW = inCanDoRadioCW(type);
    caps.mCanDoSoftwarePTT = inSoftwarePTT(type);
    caps.mVFOSupported = !withoutVFO(type);
    caps.mSplitSupported = !withoutSplit(type);
    caps.mCanSetActiveReceiveVFO = !withoutActiveReceiveVFO(type);
    caps.mCanSetSplitVFOMode = !withoutSplitVFOMode(type);
    // Must come before the preference below, which overwrites it for type 4. That type is in the
    // set, so a stored false turns the flag off, while a stored true or no stored value leaves it
    // on.
    caps.mVolumeAndSquelchSupported = inVolumeAndSquelch(type);
    // Some TS-480 firmware answers the volume and squelch questions badly, so
    // the operator may turn them off for that model alone.
    if (type == 4 && volumeAndSquelchPref)
        caps.mVolumeAndSquelchSupported = *volumeAndSquelchPref;
    caps.mReportPowerSupported = inReportPower(type);
    // The struct's default for this flag is false, so unlike VFO and split, an unknown type and an
    // unlisted real model get different answers.
    caps.mSMeterSupported = !withoutSMeter(type);
    caps.mAlternateVFOReadSupported = inAlternateVFORead(type);
    caps.mPowerStandBySupported = inPowerStandBy(type);
    caps.mCanSetTime = inSetTime(type);
    caps.mSecondReceiverSupported = inSecondReceiver(type);
    caps.mCanDoAudioRouting = inAudioRouting(type);
    caps.mCanTune = inCanTune(type);
    return caps;
}
