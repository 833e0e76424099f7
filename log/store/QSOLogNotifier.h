#pragma once

#include <QString>

// What the log store needs of the application to tell the user about its files
// (an upgraded log, a failed save). The application implements it; tests pass
// a fake that records the notices.
class QSOLogNotifier
{
public:
    virtual ~QSOLogNotifier() = default;
    virtual void showNotificationWithTitle(const QString &title, const QString &text) = 0;
};
