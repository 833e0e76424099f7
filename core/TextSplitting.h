#pragma once

#include "core/CharacterSet.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Counting occurrences and cutting texts into tokens and pieces.
class TextSplitting
{
public:
    // Non-overlapping occurrences; an empty needle occurs nowhere.
    static qsizetype occurencesOfSubstring(const QString &text, const QString &needle,
                                           Qt::CaseSensitivity caseSensitivity);
    static qsizetype occurencesOfSubstring(const QString &text, const QString &needle);

    // The runs of characters outside the separator set; never an empty item.
    static QStringList tokensSeparatedByCharactersFromSet(const QString &text, const CharacterSet &separators);
    // Identifier-like tokens: letters, marks, digits, "_" and ":".
    static QStringList objCTokens(const QString &text);
    // Letters (with their marks) and "-".
    static QStringList words(const QString &text);

    // The text before and after the token's first occurrence, or an empty list.
    static QStringList splitByToken(const QString &text, QChar token);
    // Pieces of pieceLength characters and the remainder (empty when none is left).
    static QStringList splitToSize(const QString &text, qsizetype pieceLength);
    static QStringList componentsSeparatedByCaseInsensitiveString(const QString &text, const QString &separator);
};
