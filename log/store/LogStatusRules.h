#pragma once

#include "log/store/LogStatusHost.h"

#include <QString>
#include <QtGlobal>

class QSOObject;

// The shared rules of the worked/confirmed answers.
namespace LogStatusRules {

constexpr quint32 notWorked = 0;
constexpr quint32 worked = 1;
constexpr quint32 confirmed = 2;

// A status is raised by a logged contact, never lowered: a confirmed contact
// makes it 2, an unconfirmed one makes it 1 only where it was 0.
inline void raise(quint32 &status, bool contactConfirmed)
{
    if (contactConfirmed)
        status = confirmed;
    else if (status == notWorked)
        status = worked;
}

// Both texts present and equal ignoring case (bands, calls).
bool sameText(const QString &a, const QString &b);

// The log mode a stored mode name stands for, as the exact-contact search
// compares them: the common ADIF mode, the major mode itself, the major of a
// sub-mode, a radio's or a tracker's name mapped, else the name as stored.
QString normalisedMode(const QString &mode);

// The installed host, or the NullLogStatusHost, which answers as if nothing
// were there.
LogStatusHost &orDefault(LogStatusHost *host);

} // namespace LogStatusRules
