#pragma once

#include <QString>

// spotrelay logs beside the main program: one file a run in the main
// program's debug folder, named after the run's start with " spotrelay".
class SpotRelayDebugLog
{
public:
    // The main program's debug folder, with a trailing slash.
    static QString debugPath();
    // Sends standard error, where every log line goes, to this run's file;
    // returns its path (empty when the folder or file could not be made).
    static QString redirect();
};
