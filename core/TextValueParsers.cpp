/*
 * Stateless helpers that split a pair of strings, read a hexadecimal number and check a URL. On
 * bad input the pair and URL methods answer false, while the number reader stops at the first
 * character hexDigitValue rejects with -1.
 */
#include "core/TextValueParsers.h"

#include "platform/DebugLog.h"

#include <QUrl>

#include <limits>

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool TextValueParsers::addPairtoDictionary(const QString &text, QHash<QString, QString> *dictionary,
                                           const QString &delimiter)
{
    // An empty delimiter leaves the text whole, so it counts as one part and is refused below.
    const QStringList parts = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter);
    if (!dictionary || parts.size() != 2) {
        debugLog(QStringLiteral("addPairtoDictionary:error:[%1]").arg(text));
        return false;
    }
    dictionary->insert(parts.at(0), parts.at(1));
    return true;
}

quint32 TextValueParsers::hexValue(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    // The prefix is skipped only when a digit follows it; "0x" alone reads as the digit 0 and
    // stops at the x.
    if (text.mid(at, 2).compare(u"0x", Qt::CaseInsensitive) == 0 && at + 2 < text.size()
        && hexDigitValue(text.at(at + 2)) >= 0)
        at += 2;
    quint64 value = 0;
    // Clamping after each digit keeps the 64-bit product from overflowing, and a clamped value
    // stays at the maximum. "1F" gives 1, then 1 * 16 + 15 = 31.
    for (; at < text.size() && hexDigitValue(text.at(at)) >= 0; ++at)
        value = qMin<quint64>(value * 16 + quint64(hexDigitValue(text.at(at))), std::numeric_limits<quint32>::max());
    return quint32(value);
}

bool TextValueParsers::isValidURL(const QString &text)
{
    if (text.isEmpty())
        return false;
    return QUrl(text, QUrl::StrictMode).isValid();
}
