/*
 * Deciphers a whole data file held in memory with AES-256-CBC through OpenSSL's EVP interface.
 * decrypt derives the key with aesKey, checks the length of the data, and then runs the set-up,
 * update and final steps in the order EVP demands. Each failure leaves a message in *error, which
 * must point to a string, and returns no bytes, so partly deciphered data never reaches the
 * caller.
 */
#include "reference/DataFileCipher.h"


#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace {

// Takes the oldest entry of the thread's OpenSSL error queue and empties the rest, so that a later
// failure does not report a leftover. The fallback serves when nothing was queued.
QString openSslError(const char *fallback)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return QString::fromLatin1(fallback);
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

QString DataFileCipher::defaultKey()
{
    return QStringLiteral("Vellumar/geoloc_01.dtz: obfuscates the shipped table; no secret");
}

std::optional<QByteArray> DataFileCipher::aesKey(const QString &keyText)
{
    const QByteArray bytes = keyText.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 31 ASCII letters are too few, while 16 letters
    // of two bytes each suffice.
    if (bytes.size() < keyBytes)
        return std::nullopt;
    return bytes.left(keyBytes);
}

std::optional<QByteArray> DataFileCipher::decrypt(const QByteArray &cipherText, const QString &keyText, QString *error)
{
    const std::optional<QByteArray> key = aesKey(keyText);
    if (!key) {
        *error = QStringLiteral("the data-file key is shorter than %1 bytes").arg(keyBytes);
        return std::nullopt;
    }
    const int blockSize = EVP_CIPHER_get_block_size(EVP_aes_256_cbc());
    if (cipherText.isEmpty() || cipherText.size() % blockSize != 0) {
        *error = QStringLiteral("the data is not a whole number of cipher blocks");
        return std::nullopt;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context) {
        *error = openSslError("no cipher context");
        return std::nullopt;
    }
    const unsigned char zeroIv[16] = {};
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key->constData()), zeroIv)
        != 1) {
        *error = openSslError("cipher set-up failed");
        return std::nullopt;
    }
    // An update may write up to one block more than its input, hence the extra room; the final
    // resize cuts off whatever was not written.
    QByteArray plain(cipherText.size() + blockSize, Qt::Uninitialized);
    int written = 0;
    if (EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                          reinterpret_cast<const unsigned char *>(cipherText.constData()), int(cipherText.size()))
        != 1) {
        *error = openSslError("deciphering failed");
        return std::nullopt;
    }
    int finalBytes = 0;
    // The update holds back the last block until the padding can be checked here: 20 plain bytes
    // arrive as 32 enciphered ones, of which the update writes 16 and this call 4.
    if (EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &finalBytes)
        != 1) {
        *error = openSslError("bad padding");
        return std::nullopt;
    }
    plain.resize(written + finalBytes);
    return plain;
}
