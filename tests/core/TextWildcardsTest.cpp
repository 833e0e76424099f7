/*
 * Checks that a wildcard pattern has to cover the whole text, with case, where * stands for any
 * run of characters and ? for exactly one.
 */
#include "core/TextWildcards.h"

#include "tests/core/TextCaseTables.h"

#include <gtest/gtest.h>

namespace {

using namespace TextCaseTables;

TEST(TextWildcards, WildcardMatchesTheWholeText)
{
    // The pattern is written twice in a row, as label and inside the lambda, and only the lambda's
    // copy is matched, so change both together. K* accepts a bare K because * may be empty, but
    // W?ABC refuses WABC. An empty pattern refuses even an empty text, which * accepts.
    expectPredicates({
        {"K*", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"K*"_qs); }, u"K1ABC", true},
        {"K*", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"K*"_qs); }, u"k1ABC", false},
        {"K*", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"K*"_qs); }, u"K", true},
        {"*/P", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"*/P"_qs); }, u"DL1ABC/P", true},
        {"*/P", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"*/P"_qs); }, u"DL1ABC/PM", false},
        {"W?ABC", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"W?ABC"_qs); }, u"W1ABC", true},
        {"W?ABC", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"W?ABC"_qs); }, u"WABC", false},
        {"*A*B*", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"*A*B*"_qs); }, u"xxAyyBzz", true},
        {"*A*B*", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"*A*B*"_qs); }, u"xxByyAzz", false},
        {"*", [](const QString &t) { return TextWildcards::matchesWildcard(t, u"*"_qs); }, u"", true},
        {"empty pattern", [](const QString &t) { return TextWildcards::matchesWildcard(t, QString()); }, u"", false},
    });
}

} // namespace
