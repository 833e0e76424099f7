#pragma once

#include <QString>

class QTextDocument;

// How many characters leave the start of the cluster text window: whole
// lines, each up to and including its line feed, until the text holds the
// limit or fewer. A text with no line feed left keeps what it has.
class ClusterTextTrim
{
public:
    static constexpr qsizetype windowLimit = 22800;

    static qsizetype charactersToRemove(const QString &text, qsizetype limit = windowLimit);
    // The same for a text window's document, read a line (block) at a time
    // from the top instead of as one text: its text is as long as its
    // characters less the closing paragraph mark, each block but the last a
    // line with its line feed.
    static qsizetype charactersToRemove(const QTextDocument &document, qsizetype limit = windowLimit);
};
