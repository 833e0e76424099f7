#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// One spot another program handed over already split into keys (spotrelay's
// web spots, the WSJT-X listener's decodes), read with the type each key must
// have. The writers always send those types, but the session bus lets any
// program send anything: a value of the wrong type, a text with a NUL or over
// 255 characters, or a position off the globe is never taken as it stands.
// Dates are a date or the UTC text "yyyy-MM-dd HH:mm:ss" the bus carries.
class ExternalSpotDictionary
{
public:
    static constexpr qsizetype longestText = 255;

    explicit ExternalSpotDictionary(const QVariantMap &values);

    // Every key of the table present holds a value of its type.
    bool wellTyped() const;
    bool contains(const char *key) const;

    std::optional<QString> text(const char *key) const;
    std::optional<double> number(const char *key) const;
    std::optional<bool> flag(const char *key) const;
    std::optional<QDateTime> date(const char *key) const;
    std::optional<QByteArray> data(const char *key) const;
    // Both numbers present and on the globe, else none.
    struct Position
    {
        double latitude = 0.0;
        double longitude = 0.0;
    };
    std::optional<Position> position(const char *latitudeKey, const char *longitudeKey) const;

    // The dictionary as the log lines quote it.
    QString description() const;

private:
    QVariant value(const char *key) const;

    const QVariantMap &m_values;
};
