#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/AfterLogActions.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWait.h"

#include <QFile>

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

namespace {

class AfterLogTest : public EntryPanelFixture
{
protected:
    // Start and end times differ on purpose, so a text that shows the time reveals which of the
    // two it took. A failed assertion here leaves only this helper, not the calling test.
    void logK1ABC()
    {
        set(Field::callSignTextField, QStringLiteral("K1ABC"));
        set(Field::bandTextField, QStringLiteral("20M"));
        set(Field::modeTextField, QStringLiteral("CW"));
        set(Field::utcTextField, QStringLiteral("2024-05-01 14:03:27"));
        set(Field::utcEndTextField, QStringLiteral("2024-05-01 14:05:00"));
        ASSERT_TRUE(logIt());
    }

    // The owner's execute permission is needed for the file to be taken as a script to run.
    void writeScript(const QString &name, const QByteArray &body)
    {
        QFile script(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(AfterLogTest, ClubLogAndLoTWUploadAndTheUploadedNoticeFollowsTheLoggedOne)
{
    settings->setOn(Switch::clubLogUploadLoggedQSOs, true);
    settings->setOn(Switch::lotwUploadLoggedQSOs, true);
    settings->setOn(Switch::eQSLUploadLoggedQSOs, true); // on, but its settings are incomplete
    // Names the services whose settings are complete. eQSL is missing from it, so it is checked
    // below but gets no post.
    uploads.complete = QStringList{QStringLiteral("Club Log"), QStringLiteral("LoTW")};
    LogCapture log;

    logK1ABC();

    // All three switched-on services are checked, in this order, and only the two complete ones go
    // on to a post.
    EXPECT_EQ(uploads.checks, (QStringList{QStringLiteral("Club Log 1"), QStringLiteral("eQSL 1"), QStringLiteral("LoTW 1")}));
    EXPECT_EQ(uploads.posts, (QStringList{QStringLiteral("Club Log K1ABC 001"), QStringLiteral("LoTW K1ABC 01")}));
    const auto logged = host.notificationList();
    ASSERT_EQ(logged.size(), 1) << "the Uploaded notice waits a second";
    EXPECT_EQ(logged[0].title, QStringLiteral("K1ABC Logged"));
    // 14:05 is the end time of the contact; the start was 14:03.
    EXPECT_EQ(logged[0].text, QStringLiteral("QSO with K1ABC logged on 20M CW at 05-01 14:05 UTC"));
    EXPECT_EQ(logged[0].image, QStringLiteral("/pics/K1ABC"));

    ASSERT_TRUE(waitUntil([&] { return host.notificationList().size() == 2; }));
    const auto uploaded = host.notificationList().at(1);
    EXPECT_EQ(uploaded.title, QStringLiteral("K1ABC Uploaded"));
    EXPECT_EQ(uploaded.text, QStringLiteral("QSO with K1ABC Uploaded to Club Log, LoTW"));
    EXPECT_EQ(uploaded.image, QStringLiteral("/pics/K1ABC"));
    EXPECT_TRUE(log.contains(QStringLiteral("QSO with K1ABC Uploaded to Club Log, LoTW")));
}

TEST_F(AfterLogTest, UploadsOffOrOnlySharingGiveNoUploadedNoticeButTheRestHappens)
{
    writeScript(QStringLiteral("qso_was_logged"), "echo \"$1\" >> \"$(dirname \"$0\")/ran\"\n");
    struct Case
    {
        bool master;
        bool share;
        QStringList shared;
    };
    // In the first case sharing is on but the master switch is off, so nothing is shared. In the
    // second both are on and K1ABC is shared once.
    for (const Case &test : {Case{false, true, {}}, Case{true, true, {QStringLiteral("K1ABC")}}}) {
        uploads.shared.clear();
        host.notifications.clear();
        settings->setOn(Switch::allowRealTimeUploads, test.master);
        settings->setOn(Switch::tweetLoggedQSOs, test.share);
        // Club Log is ready but its box is on only while the master switch is off.
        uploads.complete = QStringList{QStringLiteral("Club Log")};
        settings->setOn(Switch::clubLogUploadLoggedQSOs, !test.master);
        // Without a delay, an Uploaded notice made by mistake would already be in the list after
        // the drains, instead of turning up after the check.
        controller->afterLog().setUploadedNotificationDelay(std::chrono::milliseconds(0));
        logK1ABC();
        // The script has to end before its output file is read, and the main queue is drained
        // after it so that waiting notices are delivered.
        controller->afterLog().script().queue()->drain(TestWait::limit);
        DispatchQueue::main()->drain(TestWait::limit);
        EXPECT_EQ(uploads.shared, test.shared);
        EXPECT_TRUE(uploads.posts.isEmpty());
        ASSERT_EQ(host.notificationList().size(), 1);
        EXPECT_EQ(host.notificationList().at(0).title, QStringLiteral("K1ABC Logged"));
    }
    // One report for each of the two contacts: broadcasting does not depend on the master switch.
    EXPECT_EQ(broadcaster.reports.size(), 2);
    QFile ran(folder + QStringLiteral("/ran"));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    // The script appends its first argument, the call sign, so two lines mean it ran once in each
    // case.
    EXPECT_EQ(ran.readAll(), QByteArray("K1ABC\nK1ABC\n"));
}

TEST_F(AfterLogTest, SoundFollowsTheSoundSwitchAndTheChosenSound)
{
    struct Case
    {
        bool on;
        QString title;
        QStringList played;
    };
    // With the switch off nothing plays. With it on, an empty title gives the sound "log" and the
    // title "Glass" gives "4".
    const Case cases[] = {
        {false, QString(), {}},
        {true, QString(), {QStringLiteral("log")}},
        {true, QStringLiteral("Glass"), {QStringLiteral("4")}},
    };
    for (const Case &test : cases) {
        host.sounds.clear();
        settings->setOn(Switch::soundsButton, test.on);
        settings->setAlarmSoundTitle(test.title);
        logK1ABC();
        EXPECT_EQ(host.sounds, test.played) << test.title.toStdString();
    }
}

} // namespace
