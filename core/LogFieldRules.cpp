/*
 * Checks single log fields against fixed rules and keeps no state. Zone checks demand digits, then
 * compare a capped number with the highest zone; QSL checks match the whole text against a few
 * letters. The signal-report check needs the mode tables built beforehand to recognise phone.
 */
#include "core/LogFieldRules.h"

#include "core/ModeAndBandTables.h"
#include "core/StringToolkit.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int phoneModeType = 2;

bool isAnyOfIgnoringCase(const QString &text, std::initializer_list<const char16_t *> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(), [&](const char16_t *candidate) {
        return text.compare(QStringView(candidate), Qt::CaseInsensitive) == 0;
    });
}

// The value of an all-digit text, capped so long runs of digits cannot overflow.
qint64 cappedDigitValue(const QString &text)
{
    constexpr qint64 cap = 1'000'000'000;
    qint64 value = 0;
    for (QChar c : text) {
        // From the cap, one more digit gives at most 10,000,000,009, which fits qint64 and falls
        // back to the cap.
        value = std::min(cap, value * 10 + (c.unicode() - u'0'));
    }
    return value;
}

bool isZoneNumber(const QString &text, int highest)
{
    // The digit check has to come first, as the conversion subtracts '0' unchecked. "007" passes
    // as 7; "000" gives 0 and fails.
    if (text.isEmpty() || !StringToolkit::isAllDigits(text))
        return false;
    const qint64 value = cappedDigitValue(text);
    return value >= 1 && value <= highest;
}

} // namespace

bool LogFieldRules::validADIFDate(const QString &text)
{
    return text.size() == 8 && StringToolkit::isAllDigits(text);
}

bool LogFieldRules::validCqZone(const QString &text)
{
    return isZoneNumber(text, 40);
}

bool LogFieldRules::validItuZone(const QString &text)
{
    return isZoneNumber(text, 90);
}

bool LogFieldRules::validQSLSentEnumeration(const QString &text)
{
    return isAnyOfIgnoringCase(text, {u"Y", u"N", u"R", u"Q", u"I"});
}

bool LogFieldRules::validQSLReceivedEnumeration(const QString &text)
{
    return isAnyOfIgnoringCase(text, {u"Y", u"N", u"R", u"I"});
}

bool LogFieldRules::qslStatus(const QString &text)
{
    return !text.isEmpty() && !isAnyOfIgnoringCase(text, {u"N", u"I", u"R"});
}

bool LogFieldRules::ignoreQsl(const QString &text)
{
    return isAnyOfIgnoringCase(text, {u"I"});
}

bool LogFieldRules::isRSTMode(const QString &mode)
{
    // Before the tables are built mappedModeType gives 0, so even SSB counts as RST.
    return !mode.isEmpty() && mappedModeType(mode) != phoneModeType;
}
