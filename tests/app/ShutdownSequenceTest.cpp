#include "app/AppController.h"
#include "app/ShutdownSequence.h"
#include "tests/support/AppTestSupport.h"
#include "tests/app/RecordingControllers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

// The stop's fixed order; an absent controller's row has no action, and the
// rows of the present ones call their controllers.
TEST(ShutdownSequence, StepsKeepTheirOrderAndAbsentControllersHaveNoAction)
{
    AppController app;
    CallRecorder calls;
    RecordingRigControl rig(calls);
    RecordingMapsControl maps(calls);
    RecordingPeerServerControl peerServer(calls);
    peerServer.connectedAnswer = true;
    ControllerScope scope(app);
    app.controllers() = ControllerSet{};
    app.controllers().rig = &rig;
    app.controllers().maps = &maps;
    app.controllers().peerServer = &peerServer;
    ShutdownSequence shutdown(app);

    QStringList names;
    QStringList withoutAction;
    const QStringList controllerRows = {QStringLiteral("rig"), QStringLiteral("2D map"), QStringLiteral("3D map"),
                                        QStringLiteral("web map"), QStringLiteral("peer server")};
    QStringList onMainThread;
    for (const ShutdownStep &step : shutdown.shutDownSteps()) {
        names.append(step.name);
        if (step.thread == ShutdownStep::Thread::main)
            onMainThread.append(step.name);
        if (!step.action)
            withoutAction.append(step.name);
        else if (controllerRows.contains(step.name))
            step.action();
    }
    // Every source of contacts stops, and what it received is stored, before the log closes.
    EXPECT_EQ(names, (QStringList{QStringLiteral("spot history"), QStringLiteral("rig"), QStringLiteral("rotor"),
                                  QStringLiteral("peer server"), QStringLiteral("listeners"),
                                  QStringLiteral("received contacts"), QStringLiteral("log"),
                                  QStringLiteral("spot table"), QStringLiteral("cluster"),
                                  QStringLiteral("session spots"), QStringLiteral("entry panel"),
                                  QStringLiteral("2D map"), QStringLiteral("3D map"), QStringLiteral("web map"),
                                  QStringLiteral("mode mapping"), QStringLiteral("preferences window"),
                                  QStringLiteral("QSL"), QStringLiteral("UTC clock"), QStringLiteral("reference data"),
                                  QStringLiteral("network notifications"), QStringLiteral("heart beat")}));
    EXPECT_EQ(withoutAction, (QStringList{QStringLiteral("spot history"), QStringLiteral("rotor"),
                                          QStringLiteral("spot table"), QStringLiteral("cluster"),
                                          QStringLiteral("session spots"), QStringLiteral("entry panel"),
                                          QStringLiteral("mode mapping"), QStringLiteral("QSL"),
                                          QStringLiteral("UTC clock")}));
    // The steps that close sockets, timers and notifiers run on the main thread, which owns them
    // (the rig, the rotor and the cluster hand their closes to it themselves).
    EXPECT_EQ(onMainThread, (QStringList{QStringLiteral("peer server"), QStringLiteral("listeners"),
                                         QStringLiteral("network notifications")}));
    // A connected peer server that is not running is disconnected, not stopped.
    EXPECT_EQ(calls.names(), (QStringList{QStringLiteral("rig.shutDown"), QStringLiteral("peerServer.disconnectRemoteService"),
                                          QStringLiteral("maps.map2DShutDown"), QStringLiteral("maps.map3DShutDown"),
                                          QStringLiteral("maps.webMapShutDown")}));
}

// The quit answer before anything started: a full-screen map refuses it,
// otherwise the program may end at once and is marked as shutting down.
TEST(ShutdownSequence, QuitAnswerBeforeTheControllersStart)
{
    StandardErrorGuard keepStandardError;
    AppController app;
    CallRecorder calls;
    RecordingMapsControl maps(calls);
    maps.fullScreenMapVisibleAnswer = true;
    ControllerScope scope(app);
    app.controllers().maps = &maps;
    ShutdownSequence shutdown(app);

    EXPECT_EQ(shutdown.applicationShouldTerminate(), AppController::TerminateReply::Cancel);
    EXPECT_EQ(calls.names(), QStringList{QStringLiteral("maps.exitFullScreenMapMode")});
    EXPECT_FALSE(app.shuttingDown());

    maps.fullScreenMapVisibleAnswer = false;
    EXPECT_EQ(shutdown.applicationShouldTerminate(), AppController::TerminateReply::Now);
    EXPECT_TRUE(app.shuttingDown());
}

// The final answer ends the program once; "not yet" ends nothing.
TEST(ShutdownSequence, FinalAnswerEndsTheProgramOnce)
{
    StandardErrorGuard keepStandardError;
    AppController app;
    QList<int> exits;
    app.setTerminateHandler([&](int status) { exits.append(status); });
    ShutdownSequence shutdown(app);
    LogCapture log;

    shutdown.replyToApplicationShouldTerminate(false);
    EXPECT_TRUE(exits.isEmpty());
    shutdown.replyToApplicationShouldTerminate(true);
    shutdown.replyToApplicationShouldTerminate(true);
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(log.lines().count(QStringLiteral("applicationWillTerminate")), 1);
}
