#pragma once

// The settings of the sqlite library that hold for the whole program. They
// can only be made before the library's first connection, so every place in
// the store that opens a connection asks for them first.
class SqliteLibrary
{
public:
    // Applies the settings once; later calls, and calls after the library
    // was started elsewhere, change nothing.
    static void configureOnce();
};
