/*
 * Turns list text into the enciphered table files that the geolocation tests load: the text is
 * gzip-compressed, then enciphered with AES-256-CBC under the key derived from the key text. One
 * route runs the openssl command on files in a temporary folder, the other calls libcrypto in this
 * process. Both use the same mode and a zero IV, so tests may take either route for the same
 * table. A failed step is recorded as a test failure, and the functions still return what they
 * have.
 */
#include "tests/reference/GeolocTestSupport.h"

#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace GeolocFixtures {

namespace {

QByteArray libcryptoEncipher(const QByteArray &plain, const QString &keyText)
{
    const QByteArray key = DataFileCipher::aesKey(keyText).value_or(QByteArray(32, '\0'));
    const unsigned char zeroIv[16] = {};
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    // CBC padding adds 1 to 16 bytes, so 16 spare bytes leave room for the last block: 100 plain
    // bytes become 112, and the buffer holds 116.
    QByteArray cipherText(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalBytes = 0;
    const bool ok =
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), zeroIv)
            == 1
        && EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(cipherText.data()), &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
               == 1
        && EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char *>(cipherText.data()) + written, &finalBytes)
               == 1;
    EVP_CIPHER_CTX_free(context);
    EXPECT_TRUE(ok);
    cipherText.resize(written + finalBytes);
    return cipherText;
}

} // namespace

QByteArray opensslEncipher(const QByteArray &plain, const QString &keyText)
{
#if defined(VELLUMAR_THREAD_SANITIZER)
    // A child process started here would leave the thread sanitizer with a
    // wrong picture of this thread's locks for the rest of the program.
    return libcryptoEncipher(plain, keyText);
#else
    const QString folder = TestEnvironment::makeTempDir(QStringLiteral("geoloc-openssl"));
    const QString in = folder + QStringLiteral("/plain.gz");
    const QString out = folder + QStringLiteral("/table.dtz");
    ReferenceTest::writeFile(in, plain);
    const QByteArray key = DataFileCipher::aesKey(keyText).value_or(QByteArray());
    QProcess openssl;
    // The command takes key and IV as hex digits, so 32 zeros stand for the same 16 zero bytes
    // that libcryptoEncipher passes.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                   QString::fromLatin1(key.toHex()), QStringLiteral("-iv"), QString(32, u'0'), QStringLiteral("-in"),
                   in, QStringLiteral("-out"), out});
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // must return one.
    EXPECT_TRUE(openssl.waitForFinished(TestWait::limitMs));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
#endif
}

QByteArray tableFile(const QByteArray &text, const QString &keyText)
{
    return opensslEncipher(ReferenceTest::gzip(text), keyText);
}

QByteArray tableFileInProcess(const QByteArray &text, const QString &keyText)
{
    return libcryptoEncipher(ReferenceTest::gzip(text), keyText);
}

} // namespace GeolocFixtures
