#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>

class QSOObject;

// What the log table's cells need of the application: the delegate's table
// colours and distance unit, the fellow users, the note files, the call
// counts, the DXCC date test and the QSL thumbnails. Main thread only.
class LogTableDisplayHost
{
public:
    virtual ~LogTableDisplayHost() = default;

    virtual QColor defaultTableTextColor() const = 0;
    virtual QColor confirmedColor() const = 0;
    virtual QColor unConfirmedColor() const = 0;
    virtual QColor tableRed() const = 0;
    virtual bool kmDistance() const = 0;
    virtual bool isRegisteredUser(const QString &baseCall) const = 0;
    virtual bool noteFileExists(const QString &baseCall) const = 0;
    virtual int baseCallSignCount(const QString &baseCall) const = 0;
    virtual bool dxccValidForDate(int dxcc, const QDateTime &date) const = 0;
    virtual QImage thumbnailImageForQSO(const QSOObject &qso) const = 0;
};
