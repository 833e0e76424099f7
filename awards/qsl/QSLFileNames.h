#pragma once

#include <QString>

// The names of the card files in the QSL folder.
class QSLFileNames
{
public:
    // The call's base call as a file name: no path separators, no "..", no
    // control characters, never empty.
    static QString safeBaseCall(const QString &call);
    // "<folder>/<prefix>_<call>.png", or the first free
    // "<folder>/<prefix>_<call>_<nnn>.png" (n = 1, 2, ... never reusing a name).
    static QString uniquePicturePathForPrefix(const QString &folder, const QString &prefix, const QString &call);
    // "<folder>/Vellumar_qsl_to<call>.png", written over each time.
    static QString previewPicturePath(const QString &folder, const QString &call);
};
