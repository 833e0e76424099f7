#pragma once

#include <QImage>
#include <QString>

// The world pictures of the 2D map, one per resolution index of the
// resolution pop-up, with the font sizes of the grid squares and country
// names that suit each. The pictures are equirectangular, centred on the 0°
// meridian, twice as wide as high.
class MapImageTable
{
public:
    struct Choice
    {
        QString name;
        double width = 1024.0;
        double height = 512.0;
        double gridFontSize = 10.0;
        double countryFontSize = 9.0;
    };

    // Any index outside 0…3 (also −1, no selection) gives the 1024-pixel
    // picture with the fonts 10 and 9.
    static Choice choiceForIndex(int index);

    // The picture of the choice from the folder ("<name>.jpg"). The 4096 and
    // 8192 pictures do not ship: the 2048 picture is scaled to their size.
    // A null image when the file is missing or unreadable.
    static QImage loadImage(const QString &folder, const Choice &choice);
    // The file that serves the choice: its own picture, or the 2048 one for
    // the larger sizes that do not ship; empty when neither is there.
    static QString imagePath(const QString &folder, const Choice &choice);
};
