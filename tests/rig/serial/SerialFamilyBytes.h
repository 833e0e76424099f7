#pragma once

#include <QByteArray>
#include <initializer_list>

// The bytes of the serial families' binary commands and replies, as the
// radios' manuals list them (numbers, one a byte).
inline QByteArray raw(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// A fixed-length text reply: start, blanks up to size, then end.
inline QByteArray padded(const QByteArray &start, int size, const QByteArray &end)
{
    return start.leftJustified(size - int(end.size()), ' ') + end;
}
