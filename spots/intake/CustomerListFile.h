#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// The fellow users' file "geobase.dtx": the base calls of the program's other
// users, one a line, enciphered with the data-file cipher. Data-file updates
// store a new copy in the data folder; the program never writes it.
class CustomerListFile
{
public:
    static constexpr auto fileName = "geobase.dtx";

    // The data folder's copy when it is readable there, else the shipped
    // one; empty when neither is.
    static QString locate(const QString &dataPath, const QString &shippedDataFilesPath);
    // The non-empty lines of the deciphered bytes, kept as written (no
    // trimming, no case change); none, with *error set, when the bytes are
    // empty, do not decipher with the key or are not UTF-8 text.
    static std::optional<QSet<QString>> decipher(const QByteArray &cipherText, const QString &key, QString *error);
};
