#pragma once

#include <QString>

// The log view's bound: past it, whole lines go from the top, never part of
// one; a single line longer than the bound stays.
class LogViewText
{
public:
    static constexpr qsizetype maximumCharacters = 19456;

    // Removes whole lines from the start while the text is longer than
    // limit; returns how many characters went.
    static qsizetype removeStartLinesUntil(QString &text, qsizetype limit = maximumCharacters);
};
