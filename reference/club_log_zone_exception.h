#pragma once

#include "core/XMLModelObject.h"

#include <QDateTime>
#include <QString>

#include <memory>

// One <zone_exception> element of the Club Log country file: a call that sits
// in another CQ zone than its entity during its period. Invalid dates leave
// that end of the period open.
class club_log_zone_exception : public XMLModelObject
{
public:
    QString call;
    QString zone;
    QDateTime start_time;
    QDateTime end_time;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};

using club_log_zone_exception_ptr = std::shared_ptr<const club_log_zone_exception>;
