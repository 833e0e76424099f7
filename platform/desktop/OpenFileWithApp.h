#pragma once

#include <QString>

// Opens a file with the program of the given name, found on the PATH and
// started directly with the file as its one argument (never through a
// shell). A name that no program on the PATH has (the callers' "TextEdit" and
// "Preview") opens the file with the desktop's default application for its
// type. The desktop decides which window gets the focus, so bringToFront is
// only a wish. Failures are logged as "openFileWithApp:error <reason>" and
// answered false, so a caller can show the file another way.
bool openFileWithApp(const QString &filePath, const QString &applicationName, bool bringToFront);
