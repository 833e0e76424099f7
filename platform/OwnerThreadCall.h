#pragma once

#include <chrono>
#include <functional>

class QObject;

// Sockets, timers and notifiers may only be closed on the thread that owns
// them: a close from another thread leaves the owner's event loop watching a
// descriptor that is gone. runOnOwnerThread runs the job on owner's thread
// (in place when the caller is that thread) and waits for it at most limit.
// It answers false when the job did not end within the limit (the job may
// still run later, so it must hold what it uses itself) or when owner is
// null or gone before the job ran.
bool runOnOwnerThread(QObject *owner, std::function<void()> job, std::chrono::milliseconds limit);

// Hands the job to owner's thread without waiting for it. Both go ahead of
// the jobs that thread has queued already (the quit's steps before a backlog
// of contacts to show); the job does not run if owner is gone by then.
void postToOwnerThread(QObject *owner, std::function<void()> job);
