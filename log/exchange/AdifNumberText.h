#pragma once

#include <QByteArrayView>

#include <charconv>

// A number as text on the stack: the ADIF writer makes several per record.
// Header-only so the writer's per-field code keeps it inline.
struct AdifNumberText
{
    char digits[40];
    qsizetype size = 0;

    QByteArrayView view() const { return QByteArrayView(digits, size); }

    static AdifNumberText ofInteger(qint64 value)
    {
        AdifNumberText text;
        text.size = std::to_chars(text.digits, text.digits + sizeof text.digits, value).ptr - text.digits;
        return text;
    }
};
