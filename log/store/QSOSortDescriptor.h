#pragma once

#include "log/store/QSORecordOrder.h"

#include <QList>
#include <QString>
#include <optional>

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
    // How the key is read and compared, in this descriptor's direction;
    // nothing for an unknown key.
    std::optional<QSORecordOrder::Step> step() const;

    // The order of several descriptors, the first deciding and the later ones
    // breaking ties. The keys are looked up once here, not at every comparison.
    static QSORecordOrder lessThan(const QList<QSOSortDescriptor> &descriptors);

    friend bool operator==(const QSOSortDescriptor &, const QSOSortDescriptor &) = default;

private:
    QString m_key;
    bool m_ascending = true;
};
