#pragma once

#include <QChar>
#include <QHash>
#include <QString>

// Turns any text into plain ASCII for outputs that accept nothing else (label
// printers, label exports, some outside programs): a fixed table for the
// common Latin letters and typographic marks first, then a transliteration to
// Latin script with the combining marks stripped.
class AsciiTransliteration
{
public:
    // A composed character that cannot be transliterated becomes the
    // placeholder, or is dropped when the placeholder is empty.
    static QString asciiStringWithPlaceholder(const QString &text, const QString &placeholder);
    static QString asciiString(const QString &text);

    // Built once, on first use, and never changed afterwards.
    static const QHash<QChar, QString> &_asciiSubstitutionTable();

    // Whether the text converts to UTF-8 (a lone surrogate does not).
    static bool validUTF8(const QString &text);
};
