#pragma once

#include <QHash>
#include <QString>

// Tiny readers of values written as text.
class TextValueParsers
{
public:
    // Stores "key<delimiter>value" into the dictionary; answers whether the text
    // was exactly one such pair.
    static bool addPairtoDictionary(const QString &text, QHash<QString, QString> *dictionary,
                                    const QString &delimiter);
    // Leading hexadecimal digits after optional blanks and "0x"; 0 when there
    // are none, the largest value on overflow.
    static quint32 hexValue(const QString &text);
    static bool isValidURL(const QString &text);
};
