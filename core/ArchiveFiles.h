#pragma once

#include <QByteArray>
#include <QCborValue>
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
