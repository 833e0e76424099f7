#include "platform/DispatchQueue.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/voice/ControllerVoiceHost.h"
#include "tests/rig/serial/KenwoodTestRig.h"
#include "tests/rig/voice/VoiceTestSupport.h"
#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

// The voice keyer on a real controller driving the Kenwood fake: a voice
// file keys the radio by its CAT command with polling paused, unkeys it
// after the playback, and the keyer's cancel stops a playback under way.
TEST(ControllerVoiceHost, VoiceFileKeysTheKenwoodAndTheKeyersCancelStopsIt)
{
    KenwoodTestRig kenwood;
    ASSERT_TRUE(kenwood.start());
    MyRadioController &rig = kenwood.rig();
    ASSERT_TRUE(kenwood.choose(QStringLiteral("ptt_method"), QStringLiteral("CAT command")));

    VoiceFixture f;
    f.addFile("cq.wav");
    ControllerVoiceHost host(rig, [] {});
    VoiceKeyer keyer({f.devices, f.player, f.speech, f.recorder, host, [&f] { return f.folder; }, [] { return QString(); }});
    rig.setVoiceKeyerStop([&keyer] { keyer.stop(); });
    keyer.updateAudioDeviceList();
    keyer.loadSoundFiles();
    keyer.soundFileSelected(0);

    keyer.playRecorded();
    f.player.events.loaded();
    EXPECT_TRUE(rig.pollingDisabled());
    ASSERT_TRUE(TestWait::until([&] { return f.player.calls.endsWith(QStringLiteral("play")); }));
    // The key-down is written before playback starts, but the fake reads it
    // on its own time.
    EXPECT_TRUE(TestWait::until([&] { return kenwood.sent().filter(QRegularExpression("^TX")).size() == 1; }))
        << kenwood.sent().join(' ').toStdString();
    f.player.events.finished();
    ASSERT_TRUE(TestWait::until([&] { return !keyer.isPlaying(); }));
    EXPECT_TRUE(kenwood.received(QStringLiteral("RX;")));
    EXPECT_TRUE(TestWait::until([&] { return !rig.pollingDisabled(); }));

    keyer.playRecorded();
    f.player.events.loaded();
    ASSERT_TRUE(TestWait::until([&] { return f.player.calls.endsWith(QStringLiteral("play")); }));
    rig.cancelCW();
    ASSERT_TRUE(TestWait::until([&] { return !keyer.isPlaying(); }));
    EXPECT_TRUE(TestWait::until([&] { return kenwood.sent().count(QStringLiteral("RX;")) == 2; }));
    EXPECT_EQ(f.player.calls.last(), QStringLiteral("stop"));
    rig.setVoiceKeyerStop({});
    host.drainAndDetach();
}
