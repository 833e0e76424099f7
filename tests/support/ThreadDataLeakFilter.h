#pragma once

#include <cstddef>

// Keeps the leak check at a test program's exit from reporting Qt's
// per-thread bookkeeping (the QThreadData that QThread's constructor
// allocates) once its QThread is gone.
//
// Qt drops the last reference to that block from the thread's own exit, after
// wait() has returned and the QThread was deleted. Qt's D-Bus connection
// thread is ended by Qt's own teardown during the program's exit, just before
// the leak check runs; on a loaded machine it is often still on its way out
// then, and now and then the check finds its block unreferenced and fails a
// program whose tests all passed. A block whose QThread still exists is left
// to the check, so a QThread our code loses is still reported with everything
// hanging off it.
//
// Does nothing unless the program is built with the address sanitizer.
namespace ThreadDataLeakFilter {
// Learns the block from a QThread made here; call once, after QApplication.
void install();
// Whether the block was recognised in this Qt.
bool isActive();
std::size_t blockSize();
// Marks every such block whose QThread is gone as not leaked. Runs at exit,
// just before the leak check.
void letGoOrphanedThreadData();
}
