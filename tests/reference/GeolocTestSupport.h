#pragma once

#include "reference/DataFileCipher.h"

#include <QByteArray>
#include <QString>

namespace GeolocFixtures {

// Enciphers with the openssl command, as the maker's tools would, so the
// program's deciphering is checked against an independent implementation
// (through libcrypto in the thread-sanitizer build).
QByteArray opensslEncipher(const QByteArray &plain, const QString &keyText);
// A table file: the text gzip-compressed, then enciphered with openssl.
QByteArray tableFile(const QByteArray &text, const QString &keyText = DataFileCipher::defaultKey());
// The same, enciphered in this process through libcrypto. For tests under
// the thread sanitizer, which loses track of the starting thread's locks
// once a child process has been started from it.
QByteArray tableFileInProcess(const QByteArray &text, const QString &keyText = DataFileCipher::defaultKey());

} // namespace GeolocFixtures
