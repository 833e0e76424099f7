/*
 * Lets a test play the program behind the report: lists and units are read from public fields at
 * each call, so they can change between requests, and dings counts the sounds asked for.
 */
#pragma once

#include "awards/report/ReportHost.h"

// The program as the report window sees it: lists and settings set by the test.
class FakeReportHost : public ReportHost
{
public:
    QSOList selected;
    QSOList shown;
    bool km = true;
    int dings = 0;

    QSOList selectedLogQSOs() const override { return selected; }
    QSOList shownLogQSOs() const override { return shown; }
    bool kmDistance() const override { return km; }
    // The three colours differ, so a row's colour tells which one was chosen.
    QColor confirmedColor() const override { return QColor(0, 128, 0); }
    QColor unConfirmedColor() const override { return QColor(0, 0, 160); }
    QColor defaultTableTextColor() const override { return QColor(Qt::black); }
    QFont standardFont(int pointSize) const override
    {
        QFont font;
        font.setPointSize(pointSize);
        return font;
    }
    void playDingWhenSoundsOn() override { ++dings; }
};
