#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The cipher around enciphered data files (AES-256-CBC, all-zero IV, PKCS#7
// padding). The key ships inside every copy of the program and every copy of
// the files, so this only keeps the tables from being read at a glance: it is
// obfuscation, not protection, and nothing secret may ever be put behind it.
// The key lives in a setting (ReferenceSettings::dataFileKey) so a new table
// can come with a new key without a new program; its default opens the
// shipped files.
class DataFileCipher
{
public:
    static constexpr const char *keySettingName = "dataFileKey";
    static constexpr int keyBytes = 32;

    static QString defaultKey();

    // The AES key: the first 32 bytes of the key text in UTF-8; none when the
    // text is shorter.
    static std::optional<QByteArray> aesKey(const QString &keyText);

    // The plain bytes, or none with *error set when the key is too short, or
    // the data is not a whole number of blocks or does not end in valid
    // padding (a wrong key usually shows up there).
    static std::optional<QByteArray> decrypt(const QByteArray &cipherText, const QString &keyText,
                                             QString *error);
};
