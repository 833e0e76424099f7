// The peer server as the running program shows it: the services table on the
// preferences window's Network page, and the lookup report for the peer.

#include "app/AppController.h"
#include "app/AppPeerServer.h"
#include "app/AppSettings.h"
#include "integration/PeerLookupReport.h"
#include "integration/PeerServiceTableModel.h"
#include "app/PrefsWindowController.h"
#include "integration/PeerServerController.h"
#include "integration/Server.h"
#include "records/DXSpotObject.h"
#include "tests/app/CallRecorder.h"
#include "tests/app/RecordingControllers.h"
#include "tests/integration/FakeServiceDiscovery.h"
#include "tests/support/TestWait.h"

#include <QCheckBox>
#include <QFont>
#include <QTableView>
#include <QTcpSocket>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

QVariant shown(const PeerServiceTableModel &model, int row, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, 0), role);
}

TEST(PeerServerTable, ShowsTheFoundServicesOrTheConnectedPeer)
{
    AppController app;
    EXPECT_EQ(app.prefsWindow()->controls().servicesTable->model(), &app.peerServer().servicesModel())
        << "the Network page shows the program's table";
    EXPECT_EQ(app.controllers().peerServer, &app.peerServer().controller());

    auto discovery = std::make_unique<FakeServiceDiscovery>();
    FakeServiceDiscovery &fake = *discovery;
    AppPeerServer peerServer(app, std::move(discovery));
    PeerServerController &controller = peerServer.controller();
    const PeerServiceTableModel &model = peerServer.servicesModel();
    controller.restartServerTimer();
    ASSERT_TRUE(TestWait::until([&] { return fake.browsing; }));
    for (const char *name : {"Laptop", "Tablet", "Laptop"})
        fake.listener()->serviceFound({QString::fromUtf8(name), QStringLiteral("_VLMR_PROT._tcp."), QString()}, false);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(shown(model, 0).toString(), QStringLiteral("Laptop"));
    EXPECT_EQ(shown(model, 1).toString(), QStringLiteral("Tablet"));
    EXPECT_FALSE(shown(model, 0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(app.services(), (QStringList{QStringLiteral("Laptop"), QStringLiteral("Tablet")}));

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, controller.server()->port());
    ASSERT_TRUE(TestWait::until([&] { return model.rowCount() == 1; }));
    EXPECT_TRUE(app.isConnectedToService());
    EXPECT_EQ(shown(model, 0).toString(), QStringLiteral("Vellumar Client"));
    EXPECT_TRUE(shown(model, 0, Qt::FontRole).value<QFont>().bold());

    peer.write("IPAD_SERVER|RADIO_BUMP|x|");
    ASSERT_TRUE(TestWait::until([&] { return shown(model, 0).toString() == QStringLiteral("Vellumar HD Connected"); }));
    EXPECT_EQ(app.clientType(), QStringLiteral("Vellumar HD Connected"));

    peer.disconnectFromHost();
    ASSERT_TRUE(TestWait::until([&] { return !app.isConnectedToService(); }));
    EXPECT_EQ(model.rowCount(), 2) << "the found services show again";
}

TEST(PeerServerTable, OpensToTheNetworkOnlyWhenTheOperatorSaysSo)
{
    AppController app;
    auto discovery = std::make_unique<FakeServiceDiscovery>();
    AppPeerServer peerServer(app, std::move(discovery));
    PeerServerController &controller = peerServer.controller();
    controller.restartServerTimer();
    ASSERT_TRUE(TestWait::until([&] { return controller.running(); }));
    EXPECT_EQ(controller.server()->serverAddress(), QHostAddress(QHostAddress::LocalHost));

    app.prefsWindow()->controls().peerServerOpenToNetworkCheckBox->click();
    ASSERT_TRUE(app.settings().general.peerServerOpenToNetwork.value());
    ASSERT_TRUE(TestWait::until([&] { return controller.running(); }));
    EXPECT_EQ(controller.server()->serverAddress(), QHostAddress(QHostAddress::AnyIPv4))
        << "the running server listens again on every interface";
    app.settings().general.peerServerOpenToNetwork.set(false);
}

TEST(PeerServerTable, TheAllowBoxStopsTheServerAndGivingUpTurnsItOffForThisRunOnly)
{
    AppController app;
    auto discovery = std::make_unique<FakeServiceDiscovery>();
    FakeServiceDiscovery &fake = *discovery;
    AppPeerServer peerServer(app, std::move(discovery));
    QCheckBox *box = app.prefsWindow()->controls().allowBonjourCheckBox;
    peerServer.attach(nullptr, box);
    PeerServerController &controller = peerServer.controller();
    box->setChecked(app.settings().general.allowBonjour.value()); // as waking loads it
    ASSERT_TRUE(box->isChecked());

    controller.restartServerTimer();
    ASSERT_TRUE(TestWait::until([&] { return fake.browsing; }));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, controller.server()->port());
    ASSERT_TRUE(TestWait::until([&] { return app.isConnectedToService(); }));
    box->click();
    EXPECT_FALSE(app.settings().general.allowBonjour.value()) << "the box is saved";
    EXPECT_FALSE(app.isConnectedToService());
    EXPECT_FALSE(controller.running());
    EXPECT_FALSE(controller.server()->listening());
    EXPECT_EQ(peerServer.servicesModel().rowCount(), 0);

    box->click();
    EXPECT_TRUE(app.settings().general.allowBonjour.value());
    EXPECT_TRUE(controller.running());
    fake.publishSucceeds = false;
    for (int attempt = 1; attempt <= 25; ++attempt) {
        controller.restartServerTimer();
        ASSERT_TRUE(TestWait::until([&] { return controller.startBonjourFailures() == attempt; }));
    }
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(app.settings().general.allowBonjour.value()) << "the next start tries again";
    EXPECT_FALSE(peerServer.allowBonjour());
}

TEST(PeerLookupReport, OnlyForAPeerAndAUsablePositionWithTheBeamText)
{
    DXSpotObject spot;
    spot.combinedCallsign = QStringLiteral("VK9XX");
    spot.first_name = QStringLiteral("Ann");
    spot.dxcc_country = QStringLiteral("Christmas Island");
    spot.megahertz = 14.0255;
    spot.latitude = 0.0;
    spot.longitude = 90.0;
    spot.timestamp = QDateTime(QDate(2026, 3, 1), QTime(13, 5, 59), QTimeZone::utc());
    const auto km = [](double kilometres) { return QString::asprintf("%0.0f km", kilometres); };

    const std::optional<PeerLookupReport> report = PeerLookupReport::fromSpot(spot, true, 0.0, 0.0, km);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->call, QStringLiteral("VK9XX"));
    EXPECT_EQ(report->time, QStringLiteral("13:05"));
    EXPECT_EQ(report->firstName, QStringLiteral("Ann"));
    EXPECT_EQ(report->entityName, QStringLiteral("Christmas Island"));
    EXPECT_EQ(report->beam, QStringLiteral("90°/270° 10008 km"));
    EXPECT_EQ(PeerServerController::lookupReportText(report->call, report->time, report->megahertz, report->firstName,
                                                     report->entityName, report->beam),
              QStringLiteral("RADIO_SERVER|RADIO_LOOKUP|VK9XX|13:05|14.02550|Ann|Christmas Island|90°/270° 10008 km|"));

    EXPECT_FALSE(PeerLookupReport::fromSpot(spot, false, 0.0, 0.0, km)) << "no peer";
    DXSpotObject unusable = spot;
    unusable.longitude = 0.0;
    EXPECT_FALSE(PeerLookupReport::fromSpot(unusable, true, 10.0, 10.0, km)) << "exactly 0, 0";
    unusable = spot;
    unusable.latitude = 91.0;
    EXPECT_FALSE(PeerLookupReport::fromSpot(unusable, true, 0.0, 0.0, km));
    unusable = spot;
    unusable.timestamp = QDateTime();
    EXPECT_FALSE(PeerLookupReport::fromSpot(unusable, true, 0.0, 0.0, km)) << "no time stamp";
}

TEST(PeerServerTable, TheDelegateHandsRadioAndLookupReportsToThePeerServer)
{
    AppController app;
    CallRecorder calls;
    RecordingPeerServerControl peer(calls);
    app.controllers().peerServer = &peer;
    app.radioReport(14.074, QStringLiteral("20M"), QStringLiteral("FT8"), QStringLiteral("100"), false);

    DXSpotObject spot;
    spot.combinedCallsign = QStringLiteral("VK9XX");
    spot.megahertz = 14.0255;
    spot.latitude = 10.0;
    spot.longitude = 90.0;
    spot.timestamp = QDateTime(QDate(2026, 3, 1), QTime(13, 5), QTimeZone::utc());
    app.composeLookupReport(spot);
    EXPECT_EQ(calls.names().size(), 1) << "no lookup report without a peer";
    app.setIsConnectedToService(true);
    app.composeLookupReport(spot);
    app.setIsConnectedToService(false);

    const QStringList recorded = calls.names();
    ASSERT_EQ(recorded.size(), 2) << qPrintable(recorded.join(QLatin1Char('\n')));
    EXPECT_EQ(recorded.at(0), QStringLiteral("peerServer.radioReport:14.07400 20M FT8 100"));
    EXPECT_TRUE(recorded.at(1).startsWith(QStringLiteral("peerServer.lookupReport:VK9XX|13:05|14.02550||")))
        << qPrintable(recorded.at(1));
}

} // namespace
