#include "app/AppController.h"
#include "app/AppUpdatesHost.h"
#include "app/ControllerSet.h"
#include "spots/cluster/DXClusterController.h"
#include "spots/intake/QBClusterParser.h"
#include "tests/support/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The program's own session is installed, and a data-file update's reload
// reads the operator's node list from the log folder.
TEST(AppCluster, TheProgramsSessionReadsTheNodeListOnReload)
{
    StandardErrorGuard keepStandardError;
    AppController app;
    app.setFolderPaths();
    auto *cluster = dynamic_cast<DXClusterController *>(app.controllers().cluster);
    ASSERT_NE(cluster, nullptr);

    QDir().mkpath(app.paths().logPath);
    QFile list(app.paths().logPath + QStringLiteral("/dxclusters.dat"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("FAKE-1 127.0.0.1:7300 Test node\n");
    list.close();

    AppUpdatesHost(app).loadDXClusters();
    EXPECT_EQ(cluster->nodeList().titles(),
              (QStringList{QStringLiteral("DXCluster"), QStringLiteral("FAKE-1 127.0.0.1:7300 Test node")}));
    list.remove();
}

// The data-file update's "Reload Sig Prefixes" reaches the program's one
// line parser through its cluster session, and the data folder's file wins.
TEST(AppCluster, SigPrefixReloadReachesTheLineParser)
{
    StandardErrorGuard keepStandardError;
    AppController app;
    app.setFolderPaths();
    QDir().mkpath(app.paths().dataPath);
    QFile file(QDir(app.paths().dataPath).filePath(QStringLiteral("sig_prefixes.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SOTA\tG/LD\tW7W/LC\r\nWWFF\tDLFF\r\n");
    file.close();

    AppUpdatesHost(app).loadSigPrefixes();
    const SigPrefixTable table = app.clusterParser().sigPrefixes();
    EXPECT_EQ(table.sota, (QSet<QString>{QStringLiteral("G/LD"), QStringLiteral("W7W/LC")}));
    EXPECT_EQ(table.wwff, QSet<QString>{QStringLiteral("DLFF")});

    DXSpotObject spot;
    app.clusterParser().parseSigs(QStringLiteral("SOTA W7W/LC-12 DLFF-0123"), &spot, false);
    EXPECT_EQ(spot.sota, QStringLiteral("W7W/LC-012"));
    EXPECT_EQ(spot.wwff, QStringLiteral("DLFF-0123"));
    file.remove();
}
