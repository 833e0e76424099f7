#pragma once

#include "core/user_location.h"
#include "platform/KeyedArchive.h"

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
// An archive whose root is a list, read element by element (long lists of
// records); logs like decodeObjectAtPath. Read only when the whole file is a
// sound archive; takeElement may have seen elements of a file found damaged
// further on, so the caller keeps what it took aside until then.
KeyedArchive::ListRead decodeListAtPath(const QString &path, const QSet<QString> &allowedClasses,
                                        const std::function<bool(const QCborValue &)> &takeElement);
// The same, each element first offered to readElement (KeyedArchive::decodeList).
KeyedArchive::ListRead decodeListAtPath(const QString &path, const QSet<QString> &allowedClasses,
                                        const std::function<KeyedArchive::ElementRead(QCborStreamReader &)> &readElement,
                                        const std::function<bool(const QCborValue &)> &takeElement);
QByteArray encodeObjectToData(const QCborValue &object);
// Written aside and renamed into place, so a failed write leaves the earlier
// file as it was.
bool encodeObject(const QCborValue &object, const QString &path);
// The same, the root written by the caller straight to the stream.
bool encodeStreamedObject(const std::function<void(QCborStreamWriter &)> &writeRoot, const QString &path,
                          qsizetype expectedBytes = 0);

// The station profiles as an archived list; an empty path or list is logged
// and writes nothing, so the earlier file stays. The file is readable by its
// owner only. False when the file could not be written (the refusals of an
// empty path or list are not failures).
bool encodeLocationSettings(const QList<user_location> &settings, const QString &path);
// What a locations file may hold.
QSet<QString> locationSettingsClasses();
