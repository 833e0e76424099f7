#pragma once

#include <QString>

// Shows a file, selected, in the desktop's file manager
// (org.freedesktop.FileManager1.ShowItems on the session bus); without one,
// opens its folder with the desktop's default application (xdg-open).
// False when neither could show it.
bool showFileInFileViewer(const QString &filePath);
