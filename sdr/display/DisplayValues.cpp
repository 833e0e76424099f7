/*
 * Checks and converts the text that display objects exchange with the radio.
 */
#include "sdr/display/DisplayValues.h"

#include "sdr/objects/BoxedValue.h"

namespace DisplayText {

bool fitsInCommand(const QString &text)
{
    for (const QChar c : text) {
        if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    }
    return true;
}

QString streamIdFromStatus(QStringView value, bool supportsV3Api)
{
    return supportsV3Api ? value.toString() : QStringLiteral("0x") + value.toString();
}

int int32FromText(QStringView text)
{
    // The unsigned casts keep the low 32 bits: 4294967297 gives 1, and 2147483648 gives
    // -2147483648.
    return int(qint32(quint32(quint64(BoxedValue::leadingInteger(text)))));
}

} // namespace DisplayText
