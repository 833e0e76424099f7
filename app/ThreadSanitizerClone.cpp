// Built into the program only under the thread sanitizer (see
// app/CMakeLists.txt).
//
// Qt starts a child process with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory, with the parent stopped, until it executes the
// program. clang 14's thread sanitizer handles that clone as a fork: the
// child's half of its bookkeeping runs on the parent's own thread state, and
// the parent's half then fails a check of the runtime and ends the program
// ("CHECK failed: tsan_rtl.cpp ... !thr->slot") at the first child process
// (the desktop's settings read at start-up, say). While the parent is stopped
// there is nothing for the sanitizer to order, so such a clone goes straight
// to the C library; every other clone keeps the sanitizer's handling.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int __interceptor_clone(int (*function)(void *), void *stack, int flags, void *argument, int *parentTid,
                                   void *tls, pid_t *childTid);

extern "C" __attribute__((no_sanitize("thread"))) int clone(int (*function)(void *), void *stack, int flags,
                                                             void *argument, ...)
{
    va_list rest;
    va_start(rest, argument);
    int *parentTid = va_arg(rest, int *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    if (!(flags & CLONE_VM))
        return __interceptor_clone(function, stack, flags, argument, parentTid, tls, childTid);
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const Clone libraryClone = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return libraryClone(function, stack, flags, argument, parentTid, tls, childTid);
}
