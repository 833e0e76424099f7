#pragma once

#include <QIcon>
#include <QStyle>

// The standard icons of the styles in use, each made once. A style makes a
// standard icon anew on every request, reading and decoding its picture
// files; every search field of the log and of each award table asks for the
// same one while the main window is built. Main thread only, as widgets are.
class StyleIconCache
{
public:
    // The icon the style makes for which; a style that replaces another
    // makes its own.
    static QIcon standardIcon(QStyle *style, QStyle::StandardPixmap which);
};
