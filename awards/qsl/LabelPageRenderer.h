#pragma once

#include "awards/qsl/LabelSheet.h"
#include "records/QSOList.h"

#include <QImage>

// Draws one page of labels as a white 300-dpi image: each label's text in
// black, in the largest Helvetica that fits the sample address line, with
// an optional rounded frame around each label. Main thread.
class LabelPageRenderer
{
public:
    struct Options
    {
        QString format;
        bool printFrequency = false;
        bool printBoxes = false;
    };

    static QImage renderPage(const LabelSheet &sheet, const QSOList &qsos, int page, const Options &options);
    // The page written as a PNG that records 300 dpi; false (with the reason)
    // when the file could not be written whole.
    static bool writePage(const QImage &image, const QString &path, QString *error);
    // "Vellumar_label_%04d.png" in the folder.
    static QString pagePath(const QString &folder, int page);
    // The largest point size, from `start` down by `step` at most 100 times,
    // at which the sample line fits the box.
    static double fittingFontSize(double start, double step, double maxWidth, double maxHeight, double dpi);
};
