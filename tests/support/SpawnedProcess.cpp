/*
 * Starts a program with its standard input and output on pipes, so that a test can talk to it. The
 * constructor stores the process id and the parent's two pipe ends only once the spawn has
 * succeeded. After kill, readLine still hands out complete lines already buffered, while write
 * fails.
 */
#include "tests/support/SpawnedProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

SpawnedProcess::SpawnedProcess(const QString &program, const QStringList &arguments)
{
    // A write to a program that has died must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 lose
    // the flag and stay open there.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    // Owns the bytes that argv points into, so it must stay unchanged until the spawn is done.
    std::vector<QByteArray> encoded{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t pid = -1;
    // Searches PATH and returns the error number itself instead of setting errno.
    const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (failed != 0) {
        ::close(input[1]);
        ::close(output[0]);
        return;
    }
    m_pid = pid;
    m_input = input[1];
    m_output = output[0];
}

QByteArray SpawnedProcess::readLine(std::chrono::milliseconds limit)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + limit;
    for (;;) {
        // One read can bring several lines or part of one: after "a\nbc" this returns "a" and
        // keeps "bc" for later.
        const qsizetype end = m_pending.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            return line;
        }
        if (m_output < 0)
            return {};
        // Past the deadline the pipe is still looked at once, without
        // waiting: a limit of zero reads what has already arrived.
        const auto left = std::max(duration_cast<milliseconds>(deadline - steady_clock::now()), milliseconds(0));
        pollfd readable{m_output, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char chunk[512];
        const ssize_t got = ::read(m_output, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means that the child's output has ended, which shows only because the constructor
        // closed the parent's copy of the writing end.
        if (got <= 0)
            return {};
        m_pending.append(chunk, got);
    }
}

bool SpawnedProcess::write(const QByteArray &bytes)
{
    // A pipe may take only part of the bytes, so the loop goes on from where the last write
    // stopped.
    qsizetype done = 0;
    while (m_input >= 0 && done < bytes.size()) {
        const ssize_t wrote = ::write(m_input, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return m_input >= 0;
}

void SpawnedProcess::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Waiting collects the dead child, which would otherwise remain as a zombie.
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    for (int *fd : {&m_input, &m_output}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}
