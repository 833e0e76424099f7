#pragma once

#include "core/DateTimeHelpers.h"
#include "core/XMLModelObject.h"
#include "reference/TextNumberValues.h"

#include <QDateTime>
#include <QString>

// The fields that Club Log's prefix and exception elements share. A date that
// is absent or unreadable stays invalid, which leaves that end of the period
// open (distant past for the start, distant future for the end).
struct ClubLogCallFields
{
    QString call;
    QString entity;
    qint32 adif = 0;
    QString cqz;
    QString cont;
    double longitude = 0;
    double latitude = 0;
    QDateTime start_time;
    QDateTime end_time;

    // Declares the shared child elements on a model class made of these fields.
    template<typename T>
    static XMLModelClassBuilder<T> &declareFields(XMLModelClassBuilder<T> &builder)
    {
        return builder
            .field(QStringLiteral("call"), QStringLiteral("setCall"), [](T &o, const QString &t) { o.call = t; })
            .field(QStringLiteral("entity"), QStringLiteral("setEntity"), [](T &o, const QString &t) { o.entity = t; })
            .field(QStringLiteral("adif"), QStringLiteral("setAdif"),
                   [](T &o, const QString &t) { o.adif = TextNumberValues::intValue(t); })
            .field(QStringLiteral("cqz"), QStringLiteral("setCqz"), [](T &o, const QString &t) { o.cqz = t; })
            .field(QStringLiteral("cont"), QStringLiteral("setCont"), [](T &o, const QString &t) { o.cont = t; })
            .field(QStringLiteral("long"), QStringLiteral("setLongitude"),
                   [](T &o, const QString &t) { o.longitude = TextNumberValues::doubleValue(t); })
            .field(QStringLiteral("lat"), QStringLiteral("setLatitude"),
                   [](T &o, const QString &t) { o.latitude = TextNumberValues::doubleValue(t); })
            .field(QStringLiteral("start"), QStringLiteral("setStart_time"),
                   [](T &o, const QString &t) { o.start_time = dateWithClubLogString(t); })
            .field(QStringLiteral("end"), QStringLiteral("setEnd_time"),
                   [](T &o, const QString &t) { o.end_time = dateWithClubLogString(t); });
    }
};
