#pragma once

#include "core/TextRange.h"

#include <QString>
#include <QStringList>

// Lines of a text, and the values a line carries after a marker or a tag.
// Every operation leaves the text it is given unchanged; bad input gives 0,
// the empty text or the not-found range.
class TextLines
{
public:
    // Lines end at CR, LF, CR LF, NEL and the Unicode line and paragraph separators.
    static qsizetype lineCount(const QString &text);
    // The line with its terminator; not found for the last line of the text.
    static TextRange rangeOfLine(const QString &text, qsizetype lineNumber);
    // The text cut at LF, shorter lines first.
    static QStringList linesSortedByLength(const QString &text);

    // The text up to the first comma or line end.
    static QString stringToTerminator(const QString &text);
    // What follows the first marker, without blanks around it; "" without a marker.
    static QString cleanTextAfterColon(const QString &text);
    static QString cleanTextAfterEqualSign(const QString &text);
    static QString cleanTextAfterSpace(const QString &text);
    // The value after a tag such as "POTA_REF:" in a free-text field.
    static QString extractTag(const QString &text, const QString &tag);
};

// The text cut into lines. With a minimum, LF is tried first, then CR LF, then
// CR, until there are at least that many lines; with 0, whichever of CR, LF and
// CR LF gives the most lines.
QStringList decodeLineEndings(const QString &text, int minimumLines);
