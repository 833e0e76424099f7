/*
 * Answers all three questions by scanning one constant table of abbreviation and name pairs from
 * the top. The full-name test is the name look-up with its result checked for emptiness, so the
 * two cannot disagree. Blanks around a full name are trimmed before comparing, but those around an
 * abbreviation are not.
 */
#include "reference/UsStateNames.h"

#include <array>
#include <utility>

namespace {

// The size must match the rows: with a larger one the spare entries would hold null pointers,
// which read as empty strings, and an empty text would pass as an abbreviation.
constexpr std::array<std::pair<const char *, const char *>, 51> states = {{
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},       {"AR", "Arkansas"},
    {"CA", "California"},     {"CO", "Colorado"},       {"CT", "Connecticut"},   {"DE", "Delaware"},
    {"DC", "District of Columbia"}, {"FL", "Florida"},  {"GA", "Georgia"},       {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},       {"IA", "Iowa"},
    {"KS", "Kansas"},         {"KY", "Kentucky"},       {"LA", "Louisiana"},     {"ME", "Maine"},
    {"MD", "Maryland"},       {"MA", "Massachusetts"},  {"MI", "Michigan"},      {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},       {"NE", "Nebraska"},
    {"NV", "Nevada"},         {"NH", "New Hampshire"},  {"NJ", "New Jersey"},    {"NM", "New Mexico"},
    {"NY", "New York"},       {"NC", "North Carolina"}, {"ND", "North Dakota"},  {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},  {"RI", "Rhode Island"},
    {"SC", "South Carolina"}, {"SD", "South Dakota"},   {"TN", "Tennessee"},     {"TX", "Texas"},
    {"UT", "Utah"},           {"VT", "Vermont"},        {"VA", "Virginia"},      {"WA", "Washington"},
    {"WV", "West Virginia"},  {"WI", "Wisconsin"},      {"WY", "Wyoming"},
}};

} // namespace

bool UsStateNames::validUSStateAbbreviation(const QString &text)
{
    // The text is compared untrimmed: "tx" passes, " TX" does not.
    for (const auto &[abbreviation, name] : states)
        if (text.compare(QLatin1String(abbreviation), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool UsStateNames::validUSStateName(const QString &text)
{
    // Relies on each row having a non-empty abbreviation, so that an empty result can only mean no
    // match.
    return !stateNameToAbbreviation(text).isEmpty();
}

QString UsStateNames::stateNameToAbbreviation(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (const auto &[abbreviation, stateName] : states)
        if (trimmed.compare(QLatin1String(stateName), Qt::CaseInsensitive) == 0)
            return QLatin1String(abbreviation);
    return {};
}
