#include "core/ThreadChecks.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QStringList>

#include <cstdlib>
#include <execinfo.h>

namespace {

constexpr int maxFrames = 128;

// The stack from the frame that returns to `from` outwards. Finding that frame
// by its address, rather than counting our own frames, holds whatever the
// optimiser or a sanitizer's interceptors add or fold away.
QString callStackFrom(const void *from)
{
    void *frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    int first = 0;
    while (first < count && frames[first] != from)
        ++first;
    if (first == count)
        first = 0;
    char **symbols = ::backtrace_symbols(frames, count);
    if (!symbols)
        return QString();
    QStringList lines;
    for (int i = first; i < count; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString currentCallStack() { return callStackFrom(__builtin_return_address(0)); }

void threadCheckWarning()
{
    if (DispatchQueue::isMainThread())
        return;
    debugLog(QStringLiteral("threadCheckWarning: called on background thread:\n")
             + callStackFrom(__builtin_return_address(0)));
}

void threadMainWarning()
{
    if (!DispatchQueue::isMainThread())
        return;
    debugLog(QStringLiteral("threadCheckWarning: called on main thread:\n") + callStackFrom(__builtin_return_address(0)));
}
