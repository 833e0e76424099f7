#pragma once

#include <QString>

// Where the running test program keeps its files. Each test program gets its
// own temporary HOME with the XDG folders inside, set before Qt starts, so tests
// never touch the user's real settings, keychain or log.
class TestEnvironment
{
public:
    static void setUp();     // called by the test main before QApplication
    static void tearDown();  // removes what setUp() made, once the tests are done
    static QString home();   // the temporary HOME
    static QString sourceDir();
    // A fresh empty folder below home() for one test.
    static QString makeTempDir(const QString &name);
};
