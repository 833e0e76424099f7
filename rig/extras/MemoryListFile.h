#pragma once

#include "rig/extras/MemoryObject.h"

#include <QList>
#include <QString>
#include <optional>

// The memory file: UTF-8 text, one memory a line, "%f\t%s\t%s\n" (the
// frequency in MHz, the mode, the notes). Reading forgives: empty lines, lines
// without a mode field and lines whose frequency is not above 0 are skipped.
class MemoryListFile
{
public:
    // One line (without its line feed); nothing when it is skipped.
    static std::optional<MemoryObject> parseLine(const QString &line);
    // One line with its line feed. A tab or line break inside the mode or
    // the notes would split the memory: each becomes a space.
    static QString formatLine(const MemoryObject &memory);

    // The memories of the file; nothing when it cannot be read (the caller's
    // list then stays as it is).
    static std::optional<QList<MemoryObject>> read(const QString &path);
    // Written aside and renamed into place, so a failed write leaves the
    // earlier file whole. False with *error set on failure.
    static bool write(const QList<MemoryObject> &memories, const QString &path, QString *error = nullptr);
};
