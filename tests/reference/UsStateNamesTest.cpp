/*
 * Checks the US state lookups in two ways. A table of texts goes through the awards object's name
 * check, abbreviation check and name-to-abbreviation conversion, and then every two-letter code is
 * put to the abbreviation check of UsStateNames directly. The table shows single answers, while
 * the sweep shows that no extra code is accepted.
 */
#include "awards/NullAwardsControl.h"
#include "reference/UsStateNames.h"

#include <gtest/gtest.h>

namespace {

// The state services the award list answers while it has not arrived: the
// fifty states and the District of Columbia, case ignored, empty texts refused.
TEST(UsStateNames, FiftyStatesAndDcByNameAndAbbreviation)
{
    const NullAwardsControl awards;
    struct Case
    {
        QString text;
        bool name, abbreviation;
        QString toAbbreviation;
    };
    // Only a full name converts: "dc" is a valid abbreviation yet gives an empty result, just like
    // the unknown "Puerto Rico".
    const Case cases[] = {
        {QStringLiteral("Texas"), true, false, QStringLiteral("TX")},
        {QStringLiteral("NEW HAMPSHIRE"), true, false, QStringLiteral("NH")},
        {QStringLiteral("district of columbia"), true, false, QStringLiteral("DC")},
        {QStringLiteral("dc"), false, true, QString()},
        {QStringLiteral("tx"), false, true, QString()},
        {QStringLiteral("Puerto Rico"), false, false, QString()},
        {QStringLiteral("PR"), false, false, QString()},
        {QString(), false, false, QString()},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(awards.validUSStateName(test.text), test.name) << test.text.toStdString();
        EXPECT_EQ(awards.validUSStateAbbreviation(test.text), test.abbreviation) << test.text.toStdString();
        EXPECT_EQ(awards.stateNameToAbbreviation(test.text), test.toAbbreviation) << test.text.toStdString();
    }

    int abbreviations = 0;
    for (char first = 'A'; first <= 'Z'; ++first)
        for (char second = 'A'; second <= 'Z'; ++second) {
            const char code[] = {first, second, '\0'};
            // The bool adds 0 or 1, so the sum over all 676 codes is the number accepted: fifty
            // states plus DC.
            abbreviations += UsStateNames::validUSStateAbbreviation(QString::fromLatin1(code));
        }
    EXPECT_EQ(abbreviations, 51);
}

} // namespace
