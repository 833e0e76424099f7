#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <QStringView>
#include <optional>

// A transverter definition. Its key is the radio's transverter number as
// decimal text; the frequencies are as the radio sends them (MHz).
struct Xvtr
{
    QString key;
    std::optional<QString> name;
    double rf_freq = 0.0;
    double if_freq = 0.0;
    // The local oscillator's error, the radio's value times 1,000,000.
    double lo_error = 0.0;
    double max_power = 0.0;
    double rx_gain = 0.0;
    double order = 0.0;
    double rx_only = 0.0;
    double is_valid = 0.0;
    double preferred = 0.0;
    double two_meter_int = 0.0;
    // A record is in use until its status says otherwise.
    double in_use = 1.0;

    // "<key> name=… rf_freq=… …".
    static Xvtr fromStatus(QStringView status);

    // The keyed-archive form: "key" and "name" as text, the eleven numbers as
    // doubles. Reading refuses a value of the wrong kind under a known key
    // (nullopt, *error set); a key that is missing leaves its field absent or 0.
    static QString archiveClassName();
    QCborMap toArchive() const;
    static std::optional<Xvtr> fromArchive(const QCborMap &archive, QString *error = nullptr);
    QByteArray archivedData() const;
    static std::optional<Xvtr> fromArchivedData(const QByteArray &bytes, QString *error = nullptr);
};
