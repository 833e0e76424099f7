/*
 * Builds character tests as callables held in a CharacterSet, from basic category checks up to
 * unions and complements that wrap the tests of other sets.
 */
#include "core/CharacterSet.h"

#include <QString>
#include <memory>

CharacterSet::CharacterSet(Test test) : m_test(std::move(test)) {}

CharacterSet CharacterSet::fromCharacters(QStringView characters)
{
    // The text is copied because the view may not outlive the set; the shared pointer lets copies
    // of the test use that one string.
    auto members = std::make_shared<const QString>(characters.toString());
    return CharacterSet([members](QChar c) { return members->contains(c); });
}

CharacterSet CharacterSet::alphanumerics()
{
    return CharacterSet([](QChar c) { return c.isLetterOrNumber() || c.isMark(); });
}

CharacterSet CharacterSet::whitespace()
{
    return CharacterSet([](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

CharacterSet CharacterSet::newlines()
{
    return CharacterSet([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    });
}

CharacterSet CharacterSet::whitespaceAndNewlines()
{
    return whitespace().united(newlines());
}

CharacterSet CharacterSet::controls()
{
    return CharacterSet([](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

CharacterSet CharacterSet::decimalDigits()
{
    return CharacterSet([](QChar c) { return c.category() == QChar::Number_DecimalDigit; });
}

CharacterSet CharacterSet::united(const CharacterSet &other) const
{
    // The tests are captured by value, so the result does not depend on the lifetime of either
    // operand; b is asked only when a says no.
    return CharacterSet([a = m_test, b = other.m_test](QChar c) { return a(c) || b(c); });
}

CharacterSet CharacterSet::inverted() const
{
    return CharacterSet([a = m_test](QChar c) { return !a(c); });
}
