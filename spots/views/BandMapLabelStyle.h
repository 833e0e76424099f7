#pragma once

#include <QString>
#include <functional>

class DXSpotObject;

// How one label looks: its colour by age, its mark and its text cut to the
// column.
class BandMapLabelStyle
{
public:
    enum class Age { first, second, third, grey };
    enum class Mark { none, alarm, worked, confirmed, skimmer };

    // By the distance in seconds between now and the time stamp, either way.
    static Age ageOf(double secondsOld);
    // The first that applies: an alarm, a worked or confirmed call, a skimmer.
    static Mark markOf(const DXSpotObject &spot);
    static QString markText(Mark mark);

    struct CutCall
    {
        QString text;
        double width = 0.0; // text width, 10 more when a worked mark follows
    };
    // A call wider than a column of more than 20 points loses characters from
    // its end, down to one.
    static CutCall cutToColumn(const QString &call, bool workedMark, double columnWidth,
                               const std::function<double(const QString &)> &textWidth);
};
