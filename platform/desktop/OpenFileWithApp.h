#pragma once

#include <QString>

// Opens a file with the program of the given name, found on the PATH and
// started directly with the file as its one argument (never through a
// shell). A name that no program on the PATH has (the callers' "TextEdit" and
// "Preview") opens the file with the desktop's default application for its
// type. The desktop decides which window gets the focus, so bringToFront is
// only a wish. Failures are logged as "openFileWithApp:error <reason>".
void openFileWithApp(const QString &filePath, const QString &applicationName, bool bringToFront);
