/*
 * Runs one print job: the constructor picks queue or PDF, begin opens the painter and sets its
 * coordinates, printLabel draws one page per call, and end closes the job. m_painter exists only
 * between a successful begin and end, and printLabel returns false outside that span.
 */
#include "awards/qsl/DymoLabelPrinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

QString DymoLabelPrinter::defaultQueueName() { return QStringLiteral("DYMO_LabelWriter_450"); }

bool DymoLabelPrinter::queueExists(const QString &queueName)
{
    return !queueName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(queueName);
}

DymoLabelPrinter::DymoLabelPrinter(const QString &queueName, const QRect &placement, const QString &pdfPath)
    : m_placement(placement), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (pdfPath.isEmpty()) {
        m_printer->setPrinterName(queueName);
    } else {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(pdfPath);
    }
    // Puts the origin at the paper's corner instead of inside the printer's margins, as the
    // placement is measured from there.
    m_printer->setFullPage(true);
    m_printer->setDocName(QStringLiteral("Vellumar labels"));
}

DymoLabelPrinter::~DymoLabelPrinter() { end(); }

bool DymoLabelPrinter::begin(QString *error)
{
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        *error = QStringLiteral("The printer %1 did not start").arg(m_printer->printerName());
        // Dropping the painter makes a later printLabel return false instead of drawing on a
        // device that did not start.
        m_painter.reset();
        return false;
    }
    // The window is the page in points and the viewport the same page in device pixels, so
    // m_placement can be used unconverted.
    m_painter->setWindow(QRect(QPoint(0, 0), m_printer->pageLayout().fullRectPoints().size()));
    m_painter->setViewport(m_printer->pageLayout().fullRectPixels(m_printer->resolution()));
    return true;
}

bool DymoLabelPrinter::printLabel(const QString &text)
{
    if (!m_painter)
        return false;
    // Starting the painter already opened the first page, so a new one is asked for only from the
    // second label on.
    if (!m_firstPage && !m_printer->newPage())
        return false;
    m_firstPage = false;
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(10);
    m_painter->setFont(font);
    m_painter->setPen(Qt::black);
    m_painter->drawText(m_placement, Qt::AlignLeft | Qt::AlignTop, text);
    return true;
}

void DymoLabelPrinter::end()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}
