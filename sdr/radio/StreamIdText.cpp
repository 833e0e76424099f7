/*
 * Drops one leading "0x" and accepts one to eight hexadecimal digits, as many as 32 bits need:
 * "0x" alone and "123456789" both fail.
 */
#include "sdr/radio/StreamIdText.h"

bool isStreamIdText(QStringView text)
{
    const QStringView digits = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2) : text;
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    for (const QChar character : digits) {
        const char16_t unit = character.unicode();
        const bool hex = (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
        if (!hex)
            return false;
    }
    return true;
}
