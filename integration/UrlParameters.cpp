/*
 * Turns the query part of a URL text into a hash of decoded keys and values. The first call of
 * parameters() scans the text and stores the result, and lookups by key read that same stored map.
 * Scanning cuts the text into raw pieces first and decodes keys and values afterwards, so an
 * encoded "%26" or "%3D" ends up inside a value instead of splitting it.
 */
#include "integration/UrlParameters.h"

#include <QByteArray>
#include <QUtf8StringView>

UrlParameters::UrlParameters(QString urlText) : m_urlText(std::move(urlText)) {}

const UrlParameters::Map &UrlParameters::parameters() const
{
    // An unset optional means "not scanned yet", which differs from an empty map, so a URL without
    // parameters is scanned only once. A map given to setParameters beforehand keeps the text from
    // being scanned here.
    if (!m_parameters)
        m_parameters = scanParameters(m_urlText);
    return *m_parameters;
}

void UrlParameters::setParameters(Map parameters) { m_parameters = std::move(parameters); }

QString UrlParameters::parameterForKey(const QString &key) const
{
    const Map &map = parameters();
    const auto found = map.constFind(key);
    return found == map.constEnd() ? QString() : *found;
}

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<QString> UrlParameters::percentDecoded(QStringView text)
{
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype index = 0; index < raw.size(); ++index) {
        const char c = raw.at(index);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // Both digits must lie inside the text: "%41" has size 3 and passes at index 0 (2 < 3),
        // while "%4" has size 2 and fails.
        if (index + 2 >= raw.size())
            return std::nullopt;
        const int high = hexValue(raw.at(index + 1));
        const int low = hexValue(raw.at(index + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        index += 2;
    }
    // Checked only after all bytes are decoded, because one character may span several escapes, as
    // "%C3%A9" does.
    if (!QUtf8StringView(bytes).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

UrlParameters::Map UrlParameters::scanParameters(const QString &urlText)
{
    Map map;
    if (urlText.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return map;
    const qsizetype question = urlText.indexOf(QLatin1Char('?'));
    if (question < 0)
        return map;
    const QStringView query = QStringView(urlText).mid(question + 1);
    for (QStringView piece : query.tokenize(QLatin1Char('&'))) {
        while (!piece.isEmpty() && (piece.front() == QLatin1Char('&') || piece.front() == QLatin1Char('?')))
            piece = piece.mid(1);
        const qsizetype firstEquals = piece.indexOf(QLatin1Char('='));
        if (firstEquals < 0)
            continue;
        const QStringView rawKey = piece.left(firstEquals);
        QStringView rawValue = piece.mid(firstEquals + 1);
        const qsizetype secondEquals = rawValue.indexOf(QLatin1Char('='));
        // For "a=1=2" rawValue starts as "1=2" and is cut to "1".
        if (secondEquals >= 0)
            rawValue = rawValue.left(secondEquals);
        const std::optional<QString> key = percentDecoded(rawKey);
        const std::optional<QString> value = percentDecoded(rawValue);
        if (!key || !value)
            continue;
        map.insert(*key, *value);
    }
    return map;
}
