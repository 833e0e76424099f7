#pragma once

#include "log/window/LogTableDisplayHost.h"

class AppController;
class QSODataSource;

// The log table's answers from the delegate: its table colours, distance
// unit and fellow users, the log's note files and call counts, the DXCC list's
// date test and the QSL thumbnails.
class AppLogTableDisplay : public LogTableDisplayHost
{
public:
    AppLogTableDisplay(AppController &app, QSODataSource &log);

    QColor defaultTableTextColor() const override;
    QColor confirmedColor() const override;
    QColor unConfirmedColor() const override;
    QColor tableRed() const override;
    bool kmDistance() const override;
    bool isRegisteredUser(const QString &baseCall) const override;
    bool noteFileExists(const QString &baseCall) const override;
    int baseCallSignCount(const QString &baseCall) const override;
    bool dxccValidForDate(int dxcc, const QDateTime &date) const override;
    QImage thumbnailImageForQSO(const QSOObject &qso) const override;

private:
    AppController &m_app;
    QSODataSource &m_log;
};
