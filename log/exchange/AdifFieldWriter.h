#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

// Writes ADIF fields, "<TAG:LENGTH>VALUE " with the value in 7-bit ASCII (so
// the length counts bytes and characters alike), and the ADIF file header.
class AdifFieldWriter
{
public:
    // Writes nothing when the stream is absent or the value is empty once in
    // ASCII. Write errors of the stream are the caller's to check.
    static void adifTagToFile(QIODevice *stream, const QString &tag, const QString &value);
    static void appendField(QByteArray &out, QByteArrayView tag, const QString &value);

    // The header with the application's version (QCoreApplication); the
    // PROGRAMVERSION field is left out when the application has none.
    static void addADIFHeader(QIODevice *stream);
    static void appendHeader(QByteArray &out, const QString &programVersion);

    // The value as written: lossy 7-bit ASCII, plain ASCII passed through as is.
    static QByteArray asciiValue(const QString &value);
};
