#pragma once

#include "core/XMLModelObject.h"

#include <QDateTime>
#include <QString>

#include <memory>

// One <entity> element of the Club Log country file: a DXCC entity by its
// ADIF number, with its period and whitelist period. Invalid dates leave that
// end of a period open.
class club_log_entity : public XMLModelObject
{
public:
    qint32 adif = 0;
    QString name;
    QString prefix;
    bool deleted = false;
    qint32 cqz = 0;
    QString cont;
    double longitude = 0;
    double latitude = 0;
    QDateTime start_time;
    QDateTime end_time;
    bool whitelist = false;
    QDateTime whitelist_start;
    QDateTime whitelist_end;

    // True when the date lies in the entity's period, both ends included.
    bool validForDate(const QDateTime &date) const;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};

using club_log_entity_ptr = std::shared_ptr<const club_log_entity>;
