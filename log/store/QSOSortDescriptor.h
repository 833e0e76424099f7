#pragma once

#include "records/QSOObject.h"

#include <QList>
#include <QString>
#include <functional>

// One sort key over a contact's fields: a field name ("qso_start", "call",
// "dxcc_id" ...) and a direction; a list of them orders records (the log
// table's sort keys are such a list). Values compare by their own kind:
// texts literally (case counts), dates and numbers by value; an absent date
// sorts before every date.
class QSOSortDescriptor
{
public:
    QSOSortDescriptor() = default;
    QSOSortDescriptor(QString key, bool ascending) : m_key(std::move(key)), m_ascending(ascending) {}

    const QString &key() const { return m_key; }
    bool ascending() const { return m_ascending; }
    // Whether the key names a field of the contact.
    bool isKnownKey() const;

    // -1, 0 or +1 in this descriptor's order; 0 for an unknown key.
    int compare(const QSOObject &first, const QSOObject &second) const;

    // A strict "comes before" over several descriptors, the first deciding
    // and the later ones breaking ties. The keys are looked up once here, not
    // at every comparison.
    using LessThan = std::function<bool(const QSOObject &, const QSOObject &)>;
    static LessThan lessThan(const QList<QSOSortDescriptor> &descriptors);

    friend bool operator==(const QSOSortDescriptor &, const QSOSortDescriptor &) = default;

private:
    using Comparison = std::function<int(const QSOObject &, const QSOObject &)>;
    static Comparison comparisonForKey(const QString &key);

    QString m_key;
    bool m_ascending = true;
};
