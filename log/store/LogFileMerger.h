#pragma once

#include "records/QSOObject.h"

#include <QString>
#include <functional>
#include <vector>

class QSODatabase;

// Inserts every contact of another log file into an open log, all of them or
// none. The other file is only read: it is copied aside, and an older one is
// upgraded in the copy, so the user's file keeps its version and its bytes.
class LogFileMerger
{
public:
    enum class Outcome { Merged, Cancelled, Failed };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        // The inserted contacts with their new keys in the open log (Merged only).
        std::vector<QSOObject> records;
    };

    using StopRequested = std::function<bool()>;
    // Told the number inserted so far, after each insert.
    using Progress = std::function<void(int merged)>;

    // A stop before or during the inserts rolls them all back.
    static Result merge(const QString &sourcePath, QSODatabase &target, const StopRequested &stopRequested = {},
                        const Progress &progress = {});

private:
    static bool readSource(const QString &sourcePath, std::vector<QSOObject> *records);
    static bool bringCopyToCurrentVersion(QSODatabase &copy, const QString &sourcePath);
};
