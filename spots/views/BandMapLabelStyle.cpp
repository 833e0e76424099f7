/*
 * Works out a label's age step, its single mark and its shortened call. The caller supplies the
 * text measure, so no font is bound here.
 */
#include "spots/views/BandMapLabelStyle.h"

#include "records/DXSpotObject.h"

#include <cmath>

BandMapLabelStyle::Age BandMapLabelStyle::ageOf(double secondsOld)
{
    // A stamp ahead of the clock ages like one behind it. A limit belongs to the younger step: 300
    // seconds is still second, 301 is third.
    const double age = std::abs(secondsOld);
    if (age > 1800)
        return Age::grey;
    if (age > 300)
        return Age::third;
    if (age > 10)
        return Age::second;
    return Age::first;
}

BandMapLabelStyle::Mark BandMapLabelStyle::markOf(const DXSpotObject &spot)
{
    if (spot.alarm_raised)
        return Mark::alarm;
    if (spot.callStatus != 0)
        return spot.callStatus == 2 ? Mark::confirmed : Mark::worked;
    if (spot.dxde_skimmer)
        return Mark::skimmer;
    return Mark::none;
}

QString BandMapLabelStyle::markText(Mark mark)
{
    switch (mark) {
    case Mark::alarm:
        return QStringLiteral("*");
    case Mark::worked:
    case Mark::confirmed:
        return QStringLiteral("√");
    case Mark::skimmer:
        return QStringLiteral("#");
    case Mark::none:
        break;
    }
    return {};
}

BandMapLabelStyle::CutCall BandMapLabelStyle::cutToColumn(const QString &call, bool workedMark, double columnWidth,
                                                          const std::function<double(const QString &)> &textWidth)
{
    const double extra = workedMark ? 10.0 : 0.0;
    CutCall cut{call, textWidth(call) + extra};
    if (columnWidth <= 20.0 || call.isEmpty())
        return cut;
    // The width includes the mark's room. Seven characters of 8 each with a worked mark in a room
    // of 50 go from 66 over 58 to 50, leaving five.
    while (cut.width > columnWidth && cut.text.size() > 1) {
        cut.text.chop(1);
        cut.width = textWidth(cut.text) + extra;
    }
    return cut;
}
