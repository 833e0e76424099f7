#pragma once

#include <condition_variable>
#include <mutex>

// The passage of an award table's list loads from a worker thread into the
// table. A table ends on the main thread while a load may be running on a
// worker; ending closes the gate, waits for a load already inside, and keeps
// out every load that has not begun, so no load ever works on a table that
// is gone. The worker's job holds the gate by a shared pointer: the gate
// outlives the table for the jobs still queued.
class ListLoadGate
{
public:
    // True when the load may run (the table is not ending); each true is
    // paired with a leave().
    bool enter();
    void leave();
    // Keeps later loads out and returns once no load is inside.
    void close();

private:
    std::mutex m_mutex;
    std::condition_variable m_empty;
    int m_inside = 0;
    bool m_closed = false;
};
