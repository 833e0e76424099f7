#pragma once

#include <QRect>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;

// Prints labels on a DYMO label printer through its CUPS queue (Debian's
// printer-driver-dymo provides the drivers): one page per label, the text
// placed in the rectangle of the four DYMO values, in points from the
// label's top-left corner. The text goes to the printer as it is, so quotes
// and accents stay. With a PDF path the pages go to that file instead (a
// print to file, and the tests). Print queue only; one job at a time.
class DymoLabelPrinter
{
public:
    // The queue name when no setting gives one.
    static QString defaultQueueName();
    static bool queueExists(const QString &queueName);

    DymoLabelPrinter(const QString &queueName, const QRect &placement, const QString &pdfPath = {});
    ~DymoLabelPrinter();

    // False when the printer cannot start (its reason in *error).
    bool begin(QString *error);
    // Each label after the first starts a new page.
    bool printLabel(const QString &text);
    void end();

private:
    QRect m_placement;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_firstPage = true;
};
