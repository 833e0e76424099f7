#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QString>
#include <optional>

// One frequency memory, and one entry of the scan list (which alone uses
// `enabled`). A new memory has 0 MHz, no mode, no notes and is not enabled:
// the rig controller refuses to tune it.
struct MemoryObject
{
    double megahertz = 0.0;
    QString mode;
    QString notes;
    bool enabled = false;

    // The class tag and field keys of the keyed archive (the scan list's
    // file and the rows dragged between the tables).
    static QString className() { return QStringLiteral("MemoryObject"); }
    QCborMap toArchive() const;
    // Nothing when the value is not an archived memory.
    static std::optional<MemoryObject> fromArchive(const QCborValue &value);

    // The tables' columns name the field they show: "megahertz", "mode",
    // "notes", "enabled".
    QString fieldText(const QString &identifier) const;
    // An edited cell: the text converted to the field's type (a frequency or
    // switch that is no number becomes 0). False for an unknown column.
    bool setFieldText(const QString &identifier, const QString &text);
    // Orders two memories by a column: numbers by value, texts ignoring case.
    static int compareField(const QString &identifier, const MemoryObject &a, const MemoryObject &b);

    bool operator==(const MemoryObject &other) const = default;
};
