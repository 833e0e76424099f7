#pragma once

#include <QString>
#include <QStringList>

// The programs the desktop would open a file type with, found the way xdg-open
// finds them: the desktop entries installed in the XDG application folders
// whose MimeType names the type, together with the defaults and added
// associations of every mimeapps.list, less the associations the operator
// removed. An entry id named in a list but not installed, or hidden, opens
// nothing and is left out. Reads files only; any thread.
//
// The desktop's own opener starts a program whether or not anything can show
// the file, so a caller that wants to tell the operator "nothing opens this"
// asks here first.
QStringList desktopHandlersForType(const QString &mimeType);
