/*
 * Turns key and value pairs into the bytes of a form post; the map form copies its entries into a
 * list and hands them to the list form.
 */
#include "core/FormEncoding.h"

#include "core/TextEscaping.h"

#include <QStringList>

QByteArray encodePostDictionary(const QList<QPair<QString, QString>> &pairs)
{
    QStringList encoded;
    encoded.reserve(pairs.size());
    // Both strings are inserted in one arg call, because percent-encoded text such as "%20" could
    // be mistaken for a placeholder by a second one.
    for (const auto &[key, value] : pairs)
        encoded.append(QStringLiteral("%1=%2").arg(TextEscaping::stringByUrlEncoding(key),
                                                   TextEscaping::stringByUrlEncoding(value)));
    return encoded.join(QLatin1Char('&')).toUtf8();
}

QByteArray encodePostDictionary(const QMap<QString, QString> &dictionary)
{
    QList<QPair<QString, QString>> pairs;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        pairs.append({it.key(), it.value()});
    return encodePostDictionary(pairs);
}
