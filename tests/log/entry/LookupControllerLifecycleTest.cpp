/*
 * Checks what the lookup controller sets up when it wakes, how its resources format dates and
 * round-trip times, and which closing windows it reacts to. Waking comes first, because the
 * queues, sessions and agent text are examined only on an awake controller. No request is sent:
 * the sessions are judged by their configuration and by a request they prepare.
 */
#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/LookupControllerResources.h"
#include "platform/URLSession.h"

#include <QTimeZone>


namespace {

class LifecycleTest : public EntryPanelFixture
{
};

TEST_F(LifecycleTest, WakingMakesTheSeventeenQueuesTheSessionsAndTheAgent)
{
    EXPECT_FALSE(controller->isAwake());
    controller->awakeFromNib(QStringLiteral("3.1.4"));
    ASSERT_TRUE(controller->isAwake());
    LookupControllerResources &resources = controller->resources();

    // Listed in the order of the LookupQueue values, since the loop below turns each index into a
    // queue. A queue added or moved there needs the same change here.
    const QStringList expected = {
        "lookup_update_internet_files", "lookup_mark_selected", "lookup_select_duplicates",
        "lookup_upload_to_clublog",     "lookup_upload_to_eqsl", "lookup_download_from_eqsl",
        "lookup_lookup",                "lookup_qsl_image_download", "lookup_screen",
        "lookup_update",                "cache",                "upload_to_qrz",
        "download_from_qrz",            "upload_to_lotw",       "download_from_lotw",
        "upload_to_hrdlog",             "lookup_dup"};
    // ASSERT, so that at(index) in the loop cannot run past the end of the list.
    ASSERT_EQ(expected.size(), lookupQueueCount);
    for (int index = 0; index < lookupQueueCount; ++index) {
        const DispatchQueuePtr &queue = resources.queue(LookupQueue(index));
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->label(), QStringLiteral("com.quenbrysoftware.vlmr_%1_queue").arg(expected.at(index)));
        // Serial, so jobs put on one queue run one after another in the order they came.
        EXPECT_EQ(queue->kind(), DispatchQueue::Kind::Serial);
    }

    using namespace std::chrono;
    // Each pair holds the request timeout and then the resource timeout, in seconds.
    const std::pair<URLSession *, std::pair<int, int>> sessions[] = {
        {&resources.qb_session(), {10, 15}},
        {&resources.qb_medium_timeout_session(), {30, 45}},
        {&resources.qb_long_timeout_session(), {60, 90}}};
    for (const auto &[session, limits] : sessions) {
        EXPECT_EQ(session->configuration().requestTimeout, seconds(limits.first));
        EXPECT_EQ(session->configuration().resourceTimeout, seconds(limits.second));
        // The session must add the cache rules itself, as the plain request passed in has none:
        // load from the network always, and save nothing.
        const QNetworkRequest prepared = session->preparedRequest(QNetworkRequest(QUrl("http://127.0.0.1/")));
        EXPECT_EQ(prepared.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
                  int(QNetworkRequest::AlwaysNetwork));
        EXPECT_FALSE(prepared.attribute(QNetworkRequest::CacheSaveControlAttribute).toBool());
    }
    // The agent text ends with the version that was given to awakeFromNib.
    EXPECT_EQ(controller->agentString(), QStringLiteral("Vellumar_V3.1.4"));
    EXPECT_TRUE(controller->lookupImages());
    EXPECT_EQ(controller->qrzVersionProtocol(), QStringLiteral("current"));
    EXPECT_EQ(controller->lastModeType(), -1);
    EXPECT_FALSE(controller->rstFrozen());
}

TEST(LookupControllerResources, DateAndRoundTripFormats)
{
    // 01:30 on 9 March at UTC+5 is 20:30 on 8 March in UTC, so a format that skips the conversion
    // gets the day wrong as well as the hour.
    const QDateTime lateInTheDayEast(QDate(2024, 3, 9), QTime(1, 30), QTimeZone(3600 * 5));
    EXPECT_EQ(LookupControllerResources::utcYMD(lateInTheDayEast), QStringLiteral("2024-03-08"));
    EXPECT_EQ(LookupControllerResources::utcYMDHM(lateInTheDayEast), QStringLiteral("2024-03-08 20:30"));
    // An invalid date gives an empty text.
    EXPECT_EQ(LookupControllerResources::utcYMD(QDateTime()), QString());

    const QLocale system = QLocale::system();
    // Built with the system locale, so the test also holds where the decimal sign is a comma.
    const auto expected = [&](double value, int decimals) { return system.toString(value, 'f', decimals); };
    EXPECT_EQ(LookupControllerResources::formatRoundTripTime(2.3), expected(2.3, 1)) << "no binary cut to 2.2";
    EXPECT_EQ(LookupControllerResources::formatRoundTripTime(12.39), expected(12.3, 1)) << "cut, not rounded";
    // 5.04 is cut to 5.0, and a value without tenths is shown without decimals.
    EXPECT_EQ(LookupControllerResources::formatRoundTripTime(5.04), expected(5.0, 0));
    EXPECT_EQ(LookupControllerResources::formatRoundTripTime(-1.29), expected(-1.2, 1)) << "toward zero";
}

TEST_F(LifecycleTest, OnlyTheSpeedLogAndWebErrorWindowsMatterWhenTheyClose)
{
    controller->awakeFromNib(QStringLiteral("1"));
    int enabled = 0;
    QObject::connect(controller.get(), &LookupController::startSpeedLogMenuItemEnabled, [&] { ++enabled; });
    // Set beforehand, so that each close below shows whether it clears the flag or leaves it
    // alone.
    controller->setWebErrorViewLoaded(true);

    controller->windowWillClose(LookupController::ClosingWindow::other);
    EXPECT_TRUE(controller->webErrorViewLoaded());
    EXPECT_EQ(enabled, 0);

    controller->windowWillClose(LookupController::ClosingWindow::speedLog);
    // Closing the speed-log window enables the menu item only while a speed-log controller exists;
    // the same close counts once the flag is set.
    EXPECT_EQ(enabled, 0) << "no speed-log controller yet";
    controller->setSpeedLogControllerExists(true);
    controller->windowWillClose(LookupController::ClosingWindow::speedLog);
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(controller->webErrorViewLoaded());

    controller->windowWillClose(LookupController::ClosingWindow::webError);
    EXPECT_FALSE(controller->webErrorViewLoaded());
}

} // namespace
