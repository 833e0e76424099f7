#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// A text with coloured ranges, for the cells that colour part of a spot's
// texts. The records stay free of the GUI library, so a colour is carried as
// an 0xAARRGGBB value (a QRgb); the view turns it into its own format.
struct ColouredText
{
    struct Run
    {
        qsizetype start = 0;
        qsizetype length = 0;
        quint32 colour = 0;

        friend bool operator==(const Run &, const Run &) = default;
    };

    QString text;
    // Applied in order: where runs overlap, the later one wins.
    QList<Run> runs;

    void colour(qsizetype start, qsizetype length, quint32 colour) { runs.append(Run{start, length, colour}); }
};
