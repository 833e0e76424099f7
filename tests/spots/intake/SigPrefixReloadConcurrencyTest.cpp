#include "spots/intake/QBClusterParser.h"
#include "tests/spots/intake/FakeSigReferenceHost.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Reloads of the sig prefix table while several threads read references:
// each parse sees one whole table, the old or the new, never a half-built one.
TEST(SigPrefixReloadConcurrency, ParsesSeeAWholeTableDuringReloads)
{
    FakeSigReferenceHost host;
    host.dataFolder = TestEnvironment::makeTempDir(QStringLiteral("sig-reload"));
    {
        QFile file(host.dataFolder + QStringLiteral("/sig_prefixes.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SOTA\tG/LD\nWWFF\tDLFF\n");
    }
    QBClusterParser parser(host);

    std::atomic<bool> reloading{true};
    std::atomic<int> halfTables{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (reloading) {
                DXSpotObject spot;
                parser.parseSigs(QStringLiteral("G/LD-001 DLFF-0123"), &spot, false);
                // Every table loaded holds both programmes or neither.
                if (spot.sota.isEmpty() != spot.wwff.isEmpty())
                    ++halfTables;
            }
        });
    for (int i = 0; i < 200; ++i) {
        if (i % 2)
            parser.factorySigPrefixes();
        else
            parser.loadSigPrefixes();
    }
    reloading = false;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(halfTables, 0);
}

} // namespace
