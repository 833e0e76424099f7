#pragma once

#include <QHash>
#include <QString>
#include <optional>

// The query parameters of a URL text: worked out on first use and then kept
// with the object; setParameters replaces them.
class UrlParameters
{
public:
    using Map = QHash<QString, QString>;

    explicit UrlParameters(QString urlText);

    const Map &parameters() const;
    void setParameters(Map parameters);
    // The value of one key; a null text when the key is absent.
    QString parameterForKey(const QString &key) const;
    QString operator[](const QString &key) const { return parameterForKey(key); }

    // The pieces after the first "?", between "&"s, each "key=value" (text
    // after a second "=" dropped), percent-decoded; a piece without "=" or
    // with an invalid encoding is skipped, a later key replaces an earlier
    // one. A file URL, or one without "?", has none.
    static Map scanParameters(const QString &urlText);
    // Percent-decoding that leaves "+" alone; nothing for a "%" not followed
    // by two hex digits or bytes that are not UTF-8.
    static std::optional<QString> percentDecoded(QStringView text);

private:
    QString m_urlText;
    mutable std::optional<Map> m_parameters;
};
