#pragma once

#include "log/window/LogTableDisplayHost.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>

// The log table's display answers with fixed colours, no fellow users, no
// notes and no thumbnails: what a table needs that tests or benchmarks do
// not look at. Tests that do look at one answer override it.
class PlainLogTableDisplay : public LogTableDisplayHost
{
public:
    QColor defaultTableTextColor() const override { return Qt::black; }
    QColor confirmedColor() const override { return Qt::darkGreen; }
    QColor unConfirmedColor() const override { return Qt::darkBlue; }
    QColor tableRed() const override { return Qt::red; }
    bool kmDistance() const override { return km; }
    bool isRegisteredUser(const QString &) const override { return false; }
    bool noteFileExists(const QString &) const override { return false; }
    int baseCallSignCount(const QString &) const override { return 1; }
    bool dxccValidForDate(int, const QDateTime &) const override { return true; }
    QImage thumbnailImageForQSO(const QSOObject &) const override { return {}; }

    bool km = true;
};
