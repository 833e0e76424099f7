/*
 * Checks how the store turns an enciphered geobase.dtx into a set of call signs. Each test
 * enciphers plain text with encipher, puts the bytes into the data folder or the shipped folder of
 * the fake host, and calls loaded(), which runs the load and reads back the set the host received.
 * The host keeps its set between loads, so a load that delivers nothing shows up as an unchanged
 * set with no new "registeredUsers" call.
 */
#include "tests/spots/intake/SpotStoreFixture.h"

#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <openssl/evp.h>

namespace {

// Must hold at least 32 bytes in UTF-8: encipher cuts it there, and AES-256 reads exactly 32 bytes
// from the pointer it is given.
const QString kTestKey = QStringLiteral("test key for the fellow-user list, not the program's own key!!");

// The file as a data-file update brings it: AES-256-CBC with the key's first
// 32 bytes, an all-zero IV and PKCS#7 padding.
QByteArray encipher(const QByteArray &plain, const QString &keyText)
{
    const QByteArray key = keyText.toUtf8().left(32);
    const unsigned char zeroIv[16] = {};
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    // PKCS#7 adds 1 to 16 bytes, so 16 spare bytes are enough even when the plain text is already
    // a multiple of 16. The 12 bytes of "K1ABC\n\nW1AW\n" become 16 in a buffer of 28.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalBytes = 0;
    const bool ok =
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                           zeroIv)
            == 1
        && EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(out.data()), &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
               == 1
        && EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char *>(out.data()) + written, &finalBytes) == 1;
    EVP_CIPHER_CTX_free(context);
    EXPECT_TRUE(ok);
    // The update call writes whole blocks only and the final call writes the padded rest. For 12
    // bytes that is 0 + 16, so both counts are needed to cut the buffer to length.
    out.resize(written + finalBytes);
    return out;
}

class CustomerListTest : public SpotStoreFixture
{
protected:
    void SetUp() override
    {
        SpotStoreFixture::SetUp();
        // The shipped folder gets a directory of its own with no geobase.dtx in it, so a test sees
        // a fallback file only when it writes one. NoFileLogsAndKeepsTheSet depends on this.
        host.shippedFolder = TestEnvironment::makeTempDir(QStringLiteral("shipped_data_files"));
        settings.customerListKey.set(kTestKey);
    }
    static void writeFile(const QString &folder, const QByteArray &bytes)
    {
        // WriteOnly truncates, so a second call replaces the earlier contents. The file is flushed
        // and closed when it goes out of scope, before the test loads it.
        QFile file(folder + QStringLiteral("/geobase.dtx"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QSet<QString> loaded()
    {
        // There is no wait between the load and the read, so the store has to hand over the set
        // before loadCustomerList returns.
        store->loadCustomerList();
        return host.registeredUsers();
    }
};

TEST_F(CustomerListTest, DecipheredLinesBecomeTheSet)
{
    // The blank line between the two calls must not become an empty entry in the set.
    writeFile(host.dataFolder, encipher("K1ABC\n\nW1AW\n", kTestKey));
    EXPECT_EQ(loaded(), (QSet<QString>{QStringLiteral("K1ABC"), QStringLiteral("W1AW")}));
}

// A data-file update's copy in the data folder wins over the shipped one,
// which serves while there is none.
TEST_F(CustomerListTest, DataFolderCopyComesBeforeTheShippedOne)
{
    writeFile(host.shippedFolder, encipher("G3XYZ\n", kTestKey));
    EXPECT_EQ(loaded(), QSet<QString>{QStringLiteral("G3XYZ")});
    // The same store loads twice here: the second result holds DL1ABC alone, so a load replaces
    // the set and does not merge into it.
    writeFile(host.dataFolder, encipher("DL1ABC\n", kTestKey));
    EXPECT_EQ(loaded(), QSet<QString>{QStringLiteral("DL1ABC")});
}

// Whatever cannot be read keeps the set from before, and the log says why.
TEST_F(CustomerListTest, UnreadableFileKeepsThePreviousSet)
{
    writeFile(host.dataFolder, encipher("K1ABC\n", kTestKey));
    ASSERT_EQ(loaded(), QSet<QString>{QStringLiteral("K1ABC")});

    // Wherever a case carries text, it names W1AW and not K1ABC, so a file that was accepted by
    // mistake would change the set. "not whole blocks" is 5 bytes of plain text, which cannot be
    // AES-CBC output because that comes in multiples of 16.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString key;
    } cases[] = {
        {"wrong key", encipher("W1AW\n", QStringLiteral("another key, thirty-two bytes or more long")), kTestKey},
        {"not UTF-8", encipher("W1AW\n\xff\xfe\n", kTestKey), kTestKey},
        {"not whole blocks", QByteArray("W1AW\n"), kTestKey},
        {"empty file", QByteArray(), kTestKey},
        {"no key set", encipher("W1AW\n", kTestKey), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(host.dataFolder, c.bytes);
        settings.customerListKey.set(c.key);
        // Forgets the call recorded by the first load but not the host's set. The count of 0 below
        // then proves that nothing was delivered, which comparing sets alone could not tell from
        // delivering K1ABC again.
        host.clearCalls();
        LogCapture log;
        EXPECT_EQ(loaded(), QSet<QString>{QStringLiteral("K1ABC")});
        EXPECT_EQ(host.count(QStringLiteral("registeredUsers")), 0);
        EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("loadCustomerList: "))) << log.lines().join('\n').toStdString();
    }
}

TEST_F(CustomerListTest, NoFileLogsAndKeepsTheSet)
{
    LogCapture log;
    store->loadCustomerList();
    EXPECT_EQ(host.count(QStringLiteral("registeredUsers")), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("QB_DEV:loadCustomerList:no file to load:[geobase.dtx]")));
}

} // namespace
