#pragma once

#include "core/XMLModelObject.h"

#include <QDateTime>
#include <QString>

#include <memory>

// One <invalid> element of the Club Log country file: a call whose operation
// does not count during its period. Invalid dates leave that end open.
class club_log_invalid : public XMLModelObject
{
public:
    QString call;
    QDateTime start_time;
    QDateTime end_time;

    static const XMLModelClass &xmlClass();
    const XMLModelClass &modelClass() const override { return xmlClass(); }
};

using club_log_invalid_ptr = std::shared_ptr<const club_log_invalid>;
