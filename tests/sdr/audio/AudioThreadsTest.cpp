// The audio streams and the keyer used from several threads at once, as the
// stream endpoint, the radio queue, a sender and the rate timer use them.

#include "sdr/audio/Cwx.h"
#include "sdr/audio/DAXAudio.h"
#include "sdr/audio/OpusAudio.h"

#include "platform/DispatchQueue.h"
#include "tests/sdr/audio/AudioTestPackets.h"
#include "tests/sdr/audio/RecordingFrameConsumer.h"
#include "tests/sdr/fakes/RecordingRadioLink.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Adds nothing to its base; the test only needs an object in slot 0, since sending waits for a
// slice.
class TestSlice : public RadioLinkSlice
{
};

} // namespace

TEST(AudioThreads, ReceivingSendingStatusAndTicksRunSideBySide)
{
    auto link = std::make_shared<RecordingRadioLink>();
    link->setSliceAt(0, std::make_shared<TestSlice>());
    const auto dax = DAXAudio::create();
    dax->attachedRadio(link, QStringLiteral("0x04000008"));
    const auto consumer = std::make_shared<RecordingFrameConsumer>();
    dax->setDelegate(consumer);
    dax->statusParser(QStringLiteral("dax_tx=1 slice=0 tx_stream=84000001"), false);
    // The transmit flag and the slice from the status are applied on the main queue. Undrained,
    // the sender could start first and its early samples would be dropped, which breaks the
    // transmit counts below.
    ASSERT_TRUE(DispatchQueue::main()->drain());
    const auto opus = OpusAudio::create();
    opus->attachedRadio(link, QStringLiteral("0x4B000010"));
    opus->setTxOn(true);

    constexpr int packets = 400;
    std::thread receiver([&] {
        // One thread feeds both streams in order and the count wraps at 16, so no packet looks
        // late or lost: 400 packets are 25 full rounds.
        for (int index = 0; index < packets; ++index) {
            dax->streamHandler(audioPacket(0x03E3, index % 16));
            opus->streamHandler(audioPacket(0x8005, index % 16));
        }
    });
    std::thread sender([&] {
        const float sample[2] = {0.5f, -0.5f};
        for (int index = 0; index < packets; ++index) {
            dax->streamSend(sample, 1);
            opus->streamSend(QByteArray(20, 's'));
        }
    });
    std::thread settings([&] {
        for (int index = 0; index < packets / 10; ++index) {
            dax->setRxGain(index);
            dax->rateCalculator();
            opus->rateCalculator();
            // Repeats the slice and transmit id already in use and leaves out dax_tx, so sending
            // stays on while the status is parsed.
            dax->statusParser(QStringLiteral("slice=0 tx_stream=84000001"), false);
        }
    });
    receiver.join();
    sender.join();
    settings.join();
    ASSERT_TRUE(dax->runQueue()->drain());
    ASSERT_TRUE(DispatchQueue::main()->drain());
    // The ticks taken meanwhile must not reset these totals, and a lost update between threads
    // would leave one below 400.
    EXPECT_EQ(dax->rcRxPackets(), packets);
    EXPECT_EQ(opus->rcRxPackets(), packets);
    EXPECT_EQ(dax->rcTxPackets(), packets);
    EXPECT_EQ(opus->rcTxPackets(), packets);
    EXPECT_EQ(link->packets().size(), 2 * packets);
    EXPECT_EQ(qsizetype(consumer->frames().size()), packets);
}

TEST(AudioThreads, TheKeyersMacrosTakeStatusAndSettersTogether)
{
    auto link = std::make_shared<RecordingRadioLink>();
    const auto cwx = Cwx::create(link);
    std::thread caller([&] {
        for (int index = 0; index < 200; ++index)
            cwx->setMacro(index % Cwx::macroCount, QStringLiteral("M%1").arg(index));
    });
    link->radioRunQueue()->sync([&] {
        for (int index = 0; index < 200; ++index)
            cwx->statusParser(QStringLiteral("macro%1=\"S %2\" wpm=%3").arg(index % 12 + 1).arg(index).arg(index), false);
    });
    caller.join();
    ASSERT_TRUE(cwx->cwxRunQueue()->drain());
    ASSERT_TRUE(DispatchQueue::main()->drain());
    // The last status carries wpm=199. It is stored as given, while setSpeed would limit it to
    // 100. The 200 commands come from setMacro alone, because status sends none.
    EXPECT_EQ(cwx->speed(), 199);
    EXPECT_EQ(link->commands().size(), 200);
}
