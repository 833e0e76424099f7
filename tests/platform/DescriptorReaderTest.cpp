/*
 * Drives a DescriptorReader over a real pipe: it reads on its own thread and hands bytes, then the
 * reason for the end, to two callbacks. Those callbacks store what they get under a mutex, and the
 * test polls the number of ends until the reader is done. Stopping by hand, by contrast, must
 * report no end.
 */
#include "platform/DescriptorReader.h"

#include "tests/support/TestWait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// What the reader's thread handed on, read from the test's thread.
struct Deliveries
{
    // The callbacks keep a pointer to this object, so it has to outlive the reader; the tests
    // declare it first, which destroys it last.
    DescriptorReader::Received received()
    {
        return [this](const QByteArray &bytes) {
            std::lock_guard lock(mutex);
            data += bytes;
            largest = std::max(largest, bytes.size());
        };
    }
    DescriptorReader::Ended ended()
    {
        return [this](DescriptorReader::End end, const QString &error) {
            std::lock_guard lock(mutex);
            ends.append({end, error});
        };
    }
    int endCount()
    {
        std::lock_guard lock(mutex);
        return int(ends.size());
    }

    std::mutex mutex;
    QByteArray data;
    qsizetype largest = 0;
    QList<std::pair<DescriptorReader::End, QString>> ends;
};

struct Pipe
{
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe()
    {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    }
    void closeWriter()
    {
        ::close(ends[1]);
        // Keeps the destructor from closing the number again, when it may already belong to
        // another descriptor.
        ends[1] = -1;
    }
    int ends[2] = {-1, -1};
};

} // namespace

TEST(DescriptorReaderTest, EveryByteArrivesInReadsOfAtMostTheBufferAndTheEndIsToldOnce)
{
    Pipe pipe;
    const QByteArray sent(100, 'x');
    // The 100 bytes fit in the pipe, so the write returns before anything reads. With a buffer of
    // 16 they need at least seven reads, six of 16 and one of 4.
    ASSERT_EQ(::write(pipe.ends[1], sent.constData(), size_t(sent.size())), sent.size());
    Deliveries seen;
    DescriptorReader reader(16);
    ASSERT_TRUE(reader.start(pipe.ends[0], seen.received(), seen.ended()));
    pipe.closeWriter();
    ASSERT_TRUE(TestWait::until([&] { return seen.endCount() == 1; }));
    EXPECT_TRUE(reader.running()) << "ended by itself, not stopped";
    EXPECT_TRUE(reader.stop());
    EXPECT_FALSE(reader.running());
    EXPECT_EQ(seen.data, sent);
    EXPECT_LE(seen.largest, 16);
    EXPECT_EQ(seen.ends.front().first, DescriptorReader::End::Closed);
}

TEST(DescriptorReaderTest, StopWakesAQuietReaderAndNothingIsToldAfterIt)
{
    Pipe pipe;
    Deliveries seen;
    DescriptorReader reader(16);
    EXPECT_FALSE(reader.start(-1, seen.received(), seen.ended()));
    EXPECT_FALSE(reader.running());
    ASSERT_TRUE(reader.start(pipe.ends[0], seen.received(), seen.ended()));
    EXPECT_TRUE(reader.stop());
    EXPECT_FALSE(reader.stop()) << "a second stop has nothing to stop";
    pipe.closeWriter();
    EXPECT_EQ(seen.endCount(), 0);

    // A descriptor that is not open ends a new start at once.
    const int notOpen = 1000;
    ASSERT_EQ(::fcntl(notOpen, F_GETFD), -1);
    // Unlike -1, which start refuses, a closed descriptor with a valid number is accepted, and the
    // error arrives through the ended callback.
    ASSERT_TRUE(reader.start(notOpen, seen.received(), seen.ended()));
    ASSERT_TRUE(TestWait::until([&] { return seen.endCount() == 1; }));
    reader.stop();
    EXPECT_EQ(seen.ends.front().first, DescriptorReader::End::Invalid);
    EXPECT_FALSE(seen.ends.front().second.isEmpty());
}
