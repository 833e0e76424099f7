// The shipped lists are exactly what the converter makes of the country file.

#include "tests/reference/ReferenceTestSupport.h"
#include "tests/support/PythonTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const char *const countryFile = "/usr/share/hamradio-files/cty.csv";

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, so callers have to check for emptiness
    // themselves.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ShippedDataFilesTest, ListsAreTheConvertersOutput)
{
    // Without the installed country file there is nothing to convert, so the test is skipped
    // rather than failed.
    if (!QFile::exists(QString::fromLatin1(countryFile)))
        GTEST_SKIP() << countryFile << " is not installed (package hamradio-files)";
    const QString output = TestEnvironment::makeTempDir("converter");
    QProcess converter;
    converter.start(PythonTestServer::interpreter(),
                    {TestEnvironment::sourceDir() + "/scripts/make-dxcclist.py", QString::fromLatin1(countryFile), output});
    // This is also false when the interpreter could not be started, so the exit code below is read
    // only after a real run.
    ASSERT_TRUE(converter.waitForFinished(TestWait::limitMs));
    ASSERT_EQ(converter.exitCode(), 0) << converter.readAllStandardError().constData();
    for (const char *name : {"dxcclist.dat", "bearings.dat", "countries.dat"}) {
        const QByteArray made = readFile(output + "/" + name);
        // Two missing files would both read as empty and compare equal, so the output is checked
        // for content first.
        EXPECT_FALSE(made.isEmpty()) << name;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
        EXPECT_TRUE(made == readFile(ReferenceTest::sourceDataFiles() + "/" + name))
            << name << " differs from the converter's output; run scripts/make-dxcclist.py";
    }
    EXPECT_TRUE(QFile::exists(ReferenceTest::sourceDataFiles() + "/LICENSE.cty"));
}
