/*
 * Reads a radio's state without pause on one thread while the radio queue parses lines that change
 * it. The main thread queues the rounds, waits for both queues, then stops the reader and checks
 * the final state.
 */
#include "sdr/link/RadioStreamTables.h"
#include "sdr/objects/Slice.h"
#include "tests/sdr/radio/RadioStatusTestFixture.h"

#include <atomic>
#include <thread>

// What the status parsers change on the radio queue (the tuner status, the
// amplifier record, the current global profile, the client list, the slice
// and meter tables) is read meanwhile from another thread, as the rig
// controller and the windows do: every value read is whole.
TEST_F(RadioStatusTest, ReadersOnOtherThreadsMeetNoHalfDoneChange)
{
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::optional<Amplifier> amplifier = radio->amplifier();
            const qsizetype handleSize = amplifier ? amplifier->handle.size() : 0;
            const int atu = radio->atuStatus().value_or(0);
            const qsizetype profileSize = radio->currentGlobalProfile().value_or(QString()).size();
            const bool tuning = radio->tuneEnabled().value_or(false);
            const qsizetype clients = radio->guiClients().size();
            const bool meter = bool(radio->streamTables()->meters.find(QStringLiteral("7")));
            const bool slice = bool(radio->sliceObjectAt(0));
            // Each value read goes into this sum, so none is left unused, and a pass counts as one
            // read.
            reads += long(handleSize + atu + profileSize + tuning + clients + meter + slice) >= 0 ? 1 : 0;
        }
    });
    // Each round adds and removes its client, meter 7 and slice 0, so these end empty, while the
    // amplifier and the profile keep the last round's number, 199.
    for (int round = 0; round < 200; ++round) {
        const QString n = QString::number(round);
        // The job runs after this pass of the loop may have ended, so it takes copies of the
        // pointer and the text.
        radio->radioRunQueue()->async([radio = radio, n] {
            for (const QString &line :
                 {QStringLiteral("S0|amplifier 0x") + n + QStringLiteral(" model=PGXL state=IDLE"),
                  QStringLiteral("S0|atu status=TUNE_IN_PROGRESS"), QStringLiteral("S0|profile global current=P ") + n,
                  QStringLiteral("S0|transmit tune=1 rfpower=") + n,
                  QStringLiteral("S0|client 0x") + n + QStringLiteral(" connected"),
                  QStringLiteral("S0|slice 0 in_use=1 RF_frequency=14.0"),
                  QStringLiteral("S0|meter 7.src=SLC#7.num=0#7.nam=LEVEL#"), QStringLiteral("S0|meter 7 removed"),
                  QStringLiteral("S0|slice 0 in_use=0"), QStringLiteral("S0|client 0x") + n + QStringLiteral(" disconnected")})
                radio->parseRadioStream(line);
        });
    }
    radio->radioRunQueue()->drain();
    ASSERT_TRUE(DispatchQueue::main()->drain());
    // Stopped only after both queues are done, so that reading overlaps the changes.
    stop.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(radio->amplifier()->handle, QStringLiteral("0x199"));
    EXPECT_EQ(radio->currentGlobalProfile(), QStringLiteral("P 199"));
    EXPECT_TRUE(radio->guiClients().isEmpty());
    EXPECT_FALSE(radio->sliceObjectAt(0));
}
