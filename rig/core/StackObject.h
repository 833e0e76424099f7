#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// One entry of the call stack: a call, its frequency as the frequency
// formatter shows it ("14.025.00") and the split in kHz as the rig reports it
// ("0.0"), each kept as the text it was written with. Its text form is the
// three parts joined by single blanks; a text of any other number of parts
// is no entry.
struct StackObject
{
    QString call;
    QString mhz;
    QString split;

    bool operator==(const StackObject &) const = default;

    // "%@ %@ %@": call, frequency and split.
    QString text() const { return call + QLatin1Char(' ') + mhz + QLatin1Char(' ') + split; }
    // The entry of a text of exactly three blank-separated parts; nothing otherwise.
    static std::optional<StackObject> fromText(const QString &text)
    {
        const QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() != 3)
            return std::nullopt;
        return StackObject{parts.at(0), parts.at(1), parts.at(2)};
    }
};
