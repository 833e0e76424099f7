/*
 * Finds the list on disk and turns its enciphered bytes into a set of lines; reading the file in
 * between is left to the caller.
 */
#include "spots/intake/CustomerListFile.h"

#include "reference/DataFileCipher.h"

#include <QFileInfo>
#include <QStringDecoder>

QString CustomerListFile::locate(const QString &dataPath, const QString &shippedDataFilesPath)
{
    for (const QString &folder : {dataPath, shippedDataFilesPath}) {
        // An empty folder would otherwise make the path "/geobase.dtx", in the root directory.
        if (folder.isEmpty())
            continue;
        const QString path = folder + QLatin1Char('/') + QLatin1String(fileName);
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable())
            return path;
    }
    return QString();
}

std::optional<QSet<QString>> CustomerListFile::decipher(const QByteArray &cipherText, const QString &key,
                                                        QString *error)
{
    if (cipherText.isEmpty()) {
        *error = QStringLiteral("the file is empty");
        return std::nullopt;
    }
    const std::optional<QByteArray> plain = DataFileCipher::decrypt(cipherText, key, error);
    if (!plain)
        return std::nullopt;
    // Stateless decoding reports a character cut off at the end as an error instead of holding it
    // for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*plain);
    if (utf8.hasError()) {
        *error = QStringLiteral("the deciphered list is not UTF-8 text");
        return std::nullopt;
    }
    QSet<QString> calls;
    // Repeated lines collapse into one entry, and a carriage return before the line feed would
    // stay in the call.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        calls.insert(line);
    return calls;
}
