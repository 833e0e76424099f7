#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Small file chores every subsystem shares. They keep no state and run on the
// caller's thread; failures are logged and answered with an empty result.
// Folders are always given as paths (the application owns where they are).

// Shows the folder notices of createFolderIfNeeded; the application installs
// its desktop notifications here. Without one the notices are only logged.
using FileNotificationPoster = std::function<void(const QString &title, const QString &body)>;
void setFileNotificationPoster(FileNotificationPoster poster);

// The name inside the system's temporary folder, or empty for an empty name.
QString temporaryFilePath(const QString &fileName);
// A new "<call>_<uuid>_vlmr_<type>.adi" in the temporary folder on every
// call; the call and type are reduced to a safe file name first.
QString temporaryADIFPath(const QString &callSign, const QString &fileType);

// Size in bytes; 0 when the file cannot be read.
quint64 sizeOfFile(const QString &path);
// Entries in a folder (hidden ones included); 0 when it cannot be listed.
int numberOfFilesAtPath(const QString &folderPath);
// The modification date in UTC, or none.
std::optional<QDateTime> localFileModDate(const QString &path);
// Removes a file or a folder with its contents; a symbolic link is removed
// itself, never what it points to.
void deleteFile(const QString &path);
// True when the folder exists or was made (with missing parents); a new folder
// or a failure is also told to the user.
bool createFolderIfNeeded(const QString &folderPath);
