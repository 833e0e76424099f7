#pragma once

#include <QChar>
#include <QStringView>
#include <functional>

// A set of UTF-16 code units, tested one unit at a time. The named classes
// follow the Unicode categories: a lone surrogate belongs to none of them.
// Callable, so it can be handed wherever a bool(QChar) test is taken.
class CharacterSet
{
public:
    using Test = std::function<bool(QChar)>;

    explicit CharacterSet(Test test);

    // Exactly the units of the given text.
    static CharacterSet fromCharacters(QStringView characters);
    // Letters, marks and numbers of every script.
    static CharacterSet alphanumerics();
    // The space, the tab and the other horizontal space separators.
    static CharacterSet whitespace();
    // LF, VT, FF, CR, next line, line and paragraph separators.
    static CharacterSet newlines();
    static CharacterSet whitespaceAndNewlines();
    // Control and format characters.
    static CharacterSet controls();
    static CharacterSet decimalDigits();

    bool contains(QChar character) const { return m_test(character); }
    bool operator()(QChar character) const { return m_test(character); }

    CharacterSet united(const CharacterSet &other) const;
    CharacterSet inverted() const;

private:
    Test m_test;
};
