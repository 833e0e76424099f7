#pragma once

#include <QString>

// The address a picture file was downloaded from, kept in the file's extended
// attribute "user.xdg.origin.url" (set directly, no helper program is run).
class PictureOrigin
{
public:
    // Refuses (logged) an empty comment or path, a missing file, or a comment
    // without a single character an address path may hold.
    static void setComment(const QString &comment, const QString &path);
    static void xattr_setComment(const QString &comment, const QString &path);
    static QString fileComment(const QString &path);
};
