#include "app/AppController.h"
#include "app/AppUpdatesHost.h"
#include "app/ControllerSet.h"
#include "spots/cluster/DXClusterController.h"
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
