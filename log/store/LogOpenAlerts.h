#pragma once

#include "core/UserAlert.h"

#include <QString>

// The alerts of a log that cannot be opened as it is: what the file is and
// what the operator can do. In each case the file was left untouched.
class LogOpenAlerts
{
public:
    static UserAlert newerVersion(const QString &path, int version);
    static UserAlert notAVellumarLog(const QString &path);
    // A log whose contacts cannot be read (a damaged page): where its
    // backups are, so the operator can go back to one.
    static UserAlert damagedLog(const QString &path, const QString &reason);
    // reason: what stops the update ("its folder cannot be written, so the
    // log cannot be updated"); advice: what the operator can change.
    static UserAlert cannotBeUpdated(const QString &path, int version, const QString &reason, const QString &advice);
    static QString folderAdvice(const QString &path);
    static QString fileAdvice();
};
