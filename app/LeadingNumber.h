#pragma once

#include <QString>

// The number a text begins with, as the operator's typing is read in the log
// window: leading blanks skipped, then an optional sign, digits, a decimal
// point and an exponent; a text that does not begin with a number reads as 0
// and says so through *found.
namespace LeadingNumber {

inline double value(const QString &text, bool *found = nullptr)
{
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && text.at(at).isSpace())
        ++at;
    const qsizetype start = at;
    if (at < size && (text.at(at) == u'+' || text.at(at) == u'-'))
        ++at;
    qsizetype digits = 0;
    while (at < size && text.at(at) >= u'0' && text.at(at) <= u'9') {
        ++at;
        ++digits;
    }
    if (at < size && text.at(at) == u'.') {
        ++at;
        while (at < size && text.at(at) >= u'0' && text.at(at) <= u'9') {
            ++at;
            ++digits;
        }
    }
    if (digits == 0) {
        if (found)
            *found = false;
        return 0.0;
    }
    if (at < size && (text.at(at) == u'e' || text.at(at) == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < size && (text.at(exponent) == u'+' || text.at(exponent) == u'-'))
            ++exponent;
        if (exponent < size && text.at(exponent) >= u'0' && text.at(exponent) <= u'9') {
            at = exponent;
            while (at < size && text.at(at) >= u'0' && text.at(at) <= u'9')
                ++at;
        }
    }
    if (found)
        *found = true;
    return text.mid(start, at - start).toDouble();
}

// The whole-number part, held within the 32-bit range.
inline int intValue(const QString &text, bool *found = nullptr)
{
    const double number = value(text, found);
    if (number >= 2147483647.0)
        return 2147483647;
    if (number <= -2147483648.0)
        return -2147483647 - 1;
    return int(number);
}

} // namespace LeadingNumber
