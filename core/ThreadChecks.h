#pragma once

#include <QString>

// Diagnostics for threading discipline. They only log and return; the caller
// carries on wherever it runs.

// Called first by routines that touch windows and controls: logs the call
// stack when the caller is not on the main thread.
[[gnu::noinline]] void threadCheckWarning();

// Called first by routines that wait (for the network, a lock or another
// thread): logs the call stack when the caller is on the main thread.
[[gnu::noinline]] void threadMainWarning();

// The calling thread's stack, one frame per line, from the caller outwards.
[[gnu::noinline]] QString currentCallStack();
