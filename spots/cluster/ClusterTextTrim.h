#pragma once

#include <QString>

// How many characters leave the start of the cluster text window: whole
// lines, each up to and including its line feed, until the text holds the
// limit or fewer. A text with no line feed left keeps what it has.
class ClusterTextTrim
{
public:
    static constexpr qsizetype windowLimit = 22800;

    static qsizetype charactersToRemove(const QString &text, qsizetype limit = windowLimit);
};
