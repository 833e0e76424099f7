#pragma once

#include "core/user_location.h"

#include <QByteArray>
#include <QCborValue>
#include <QList>
#include <QSet>
#include <QString>

// Loading and saving object graphs as keyed-archive files. "None" is an
// undefined QCborValue (or empty bytes); every failure is logged.

// The root object, when the bytes are an archive holding only allowed classes.
QCborValue decodeObjectFromData(const QByteArray &bytes, const QSet<QString> &allowedClasses);
QCborValue decodeObjectAtPath(const QString &path, const QSet<QString> &allowedClasses);
QByteArray encodeObjectToData(const QCborValue &object);
// Written aside and renamed into place, so a failed write leaves the earlier
// file as it was.
bool encodeObject(const QCborValue &object, const QString &path);

// The station profiles as an archived list; an empty path or list is logged
// and writes nothing, so the earlier file stays. The file is readable by its
// owner only. False when the file could not be written (the refusals of an
// empty path or list are not failures).
bool encodeLocationSettings(const QList<user_location> &settings, const QString &path);
// What a locations file may hold.
QSet<QString> locationSettingsClasses();
