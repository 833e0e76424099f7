#pragma once

#include <QColor>
#include <QList>
#include <QString>

class DXSpotObject;
class SpotHistoryHost;

// The history's details text of one spot, three lines, with its coloured and
// styled runs: the whole text in the table's text colour (dark grey for a
// spot the spot table would not show), then the entity, call, band, mode
// and grid in the colour of their worked status, the alarms in red.
struct HistoryDetailsText
{
    struct Run
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QColor colour;
        bool bold = false;
        bool italic = false;
    };

    QString text;
    QColor baseColour;
    QList<Run> runs;

    // The mapped mode is the delegate's name for the spot's mode.
    static HistoryDetailsText build(const DXSpotObject &spot, const SpotHistoryHost &host, bool selected);
};
