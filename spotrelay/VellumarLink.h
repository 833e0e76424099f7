#pragma once

#include <QString>
#include <QVariantMap>

// The way to the running main program: whether it runs (and its version),
// its two spot notifications, and the scripting command older versions take.
// Called from the hand-off queue and from the main thread.
class VellumarLink
{
public:
    virtual ~VellumarLink() = default;

    // True while the main program runs; versionText gets what it says its
    // version is, empty when it does not answer.
    virtual bool appIsRunning(QString *versionText) = 0;
    // name is the notification's short name ("spotrelay_spot").
    virtual void postNotification(const QString &name, const QVariantMap &userInfo) = 0;
    // Hands one cluster line to the scripting command; the error text of a
    // refusal, empty when it was taken.
    virtual QString processSpot(const QString &line) = 0;
};
