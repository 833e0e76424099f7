#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>

// A record's status as its fillers read it: the words separated by blanks;
// the leading plain words name the record (a handle, a number, the client's
// state), the rest are key=value pairs. A word without "=" among the pairs is
// passed over, so a status cut short loses only that word.
struct RecordStatusWords
{
    QStringList leadingWords;
    QList<std::pair<QString, QString>> pairs;

    static RecordStatusWords read(QStringView status, int leadingWordCount = 1);
    QString leading(int index) const { return leadingWords.value(index); }

    // Lenient readers of a value: leading blanks skipped, reading stops at
    // the first character that does not fit, nothing readable is 0.
    static double real(QStringView value);
    static qint64 integer(QStringView value);
    // A non-zero number is true.
    static bool flag(QStringView value);
};
