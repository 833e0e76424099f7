#pragma once

#include <functional>

class QObject;

// SIGTERM and SIGINT (a session's logout, a kill, Ctrl-C in a terminal) are
// turned into a call on the main thread, so a program can end as its Quit
// menu does: settings saved, files closed. A signal handler may do almost
// nothing itself; it writes one byte to a socket pair that the event loop
// watches. One watcher per process; the call lives as long as `context`.
namespace TerminationSignals {

bool watch(QObject *context, std::function<void()> onSignal);

} // namespace TerminationSignals
