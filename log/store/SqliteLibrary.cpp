#include "log/store/SqliteLibrary.h"

#include <sqlite3.h>

#include <mutex>

void SqliteLibrary::configureOnce()
{
    static std::once_flag configured;
    std::call_once(configured, [] {
        // Nothing here reads sqlite's memory statistics, and keeping them
        // takes a global mutex around every allocation of every connection:
        // a save of fifty thousand changed contacts spends a fifth of its
        // time there. Fails harmlessly when the library was already started.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}
