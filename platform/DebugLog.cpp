#include "platform/DebugLog.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Never destroyed: worker threads may still log while the process exits.
struct DebugLogState
{
    std::recursive_mutex mutex;
    std::map<int, DebugLog::Sink> sinks;
    int nextHandle = 1;
    bool echoToStandardError = true;
};

DebugLogState &state()
{
    static DebugLogState *instance = new DebugLogState;
    return *instance;
}

} // namespace

void DebugLog::write(const QString &line)
{
    DebugLogState &log = state();
    // Recursive, so a sink that itself logs cannot deadlock the program.
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    if (log.echoToStandardError) {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    }
    for (const auto &[handle, sink] : log.sinks)
        sink(line);
}

int DebugLog::addSink(Sink sink)
{
    DebugLogState &log = state();
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    const int handle = log.nextHandle++;
    log.sinks.emplace(handle, std::move(sink));
    return handle;
}

void DebugLog::removeSink(int handle)
{
    DebugLogState &log = state();
    Sink removed;
    {
        std::lock_guard<std::recursive_mutex> guard(log.mutex);
        auto found = log.sinks.find(handle);
        if (found == log.sinks.end())
            return;
        removed = std::move(found->second);
        log.sinks.erase(found);
    }
    // The sink's captures die outside the lock.
}

void DebugLog::setEchoToStandardError(bool echo)
{
    DebugLogState &log = state();
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    log.echoToStandardError = echo;
}

bool DebugLog::echoesToStandardError()
{
    DebugLogState &log = state();
    std::lock_guard<std::recursive_mutex> guard(log.mutex);
    return log.echoToStandardError;
}
