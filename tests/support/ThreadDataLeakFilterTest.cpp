#include "tests/support/ThreadDataLeakFilter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#ifdef VELLUMAR_ADDRESS_SANITIZER
#include <cstdint>
#include <fcntl.h>
#include <sanitizer/lsan_interface.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uintptr_t mask = 0x5a5a5a5a5a5a5a5a;

// Objects are lost for the length of one check: their addresses are kept
// only hidden, and the stack they passed through is overwritten.
[[gnu::noinline]] std::uintptr_t hiddenNewThread()
{
    return reinterpret_cast<std::uintptr_t>(new QThread) ^ mask;
}

// An object moved to a thread keeps that thread's data alive after the
// QThread itself is gone.
[[gnu::noinline]] std::uintptr_t hiddenObjectOfAGoneThread()
{
    auto *object = new QObject;
    {
        QThread thread;
        object->moveToThread(&thread);
    }
    return reinterpret_cast<std::uintptr_t>(object) ^ mask;
}

[[gnu::noinline]] void overwriteStack()
{
    volatile char scratch[16384];
    for (std::size_t i = 0; i < sizeof scratch; ++i)
        scratch[i] = 0;
}

// Runs the exit's filter and a leak check now, the report written to a file.
QByteArray leakReportNow(const QString &path)
{
    // On a thread of its own: the filter holds the blocks' addresses in its
    // registers and stack, which must not outlive it.
    std::thread(ThreadDataLeakFilter::letGoOrphanedThreadData).join();
    overwriteStack();
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    __lsan_do_recoverable_leak_check();
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(file);
    QFile report(path);
    return report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
}

// Lost objects that point at each other are all reported as indirect leaks,
// so only the size is looked for.
QByteArray leakLine(std::size_t size)
{
    return " leak of " + QByteArray::number(qulonglong(size)) + " byte(s)";
}

} // namespace
#endif

TEST(ThreadDataLeakFilter, OnlyTheDataOfAGoneThreadIsLetGo)
{
#ifndef VELLUMAR_ADDRESS_SANITIZER
    GTEST_SKIP() << "needs the address sanitizer";
#else
    ASSERT_TRUE(ThreadDataLeakFilter::isActive()) << "the thread data block was not recognised in this Qt";
    const std::size_t dataSize = ThreadDataLeakFilter::blockSize();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    {
        // A lost QThread is reported with its data.
        std::uintptr_t hidden = hiddenNewThread();
        const QByteArray report = leakReportNow(folder.filePath(QStringLiteral("thread")));
        delete reinterpret_cast<QThread *>(hidden ^ mask);
        EXPECT_TRUE(report.contains(leakLine(sizeof(QThread)))) << report.constData();
        EXPECT_TRUE(report.contains(leakLine(dataSize))) << report.constData();
    }
    {
        // A lost object is reported; the data of its gone thread is not.
        std::uintptr_t hidden = hiddenObjectOfAGoneThread();
        const QByteArray report = leakReportNow(folder.filePath(QStringLiteral("object")));
        delete reinterpret_cast<QObject *>(hidden ^ mask);
        EXPECT_TRUE(report.contains(leakLine(sizeof(QObject)))) << report.constData();
        EXPECT_FALSE(report.contains(leakLine(dataSize))) << report.constData();
    }
#endif
}
