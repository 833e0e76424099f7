/*
 * Connects the label settings and the log selection to the preview, the printed sheets, the DYMO
 * labels and the export file. Setters that affect the preview store the value, save the
 * preferences and call reloadLabelsData, which fetches the selection again and signals the view.
 * Print and export jobs get a copy of that selection, run on serial queues, hold the host's
 * database lock while they work and post their results to the main queue. Those posted callbacks
 * hold a weak reference to m_alive and do nothing once the controller is gone.
 */
#include "awards/qsl/LabelsDataSource.h"

#include "awards/qsl/DymoLabelPrinter.h"
#include "awards/qsl/LabelPageRenderer.h"
#include "awards/qsl/LabelText.h"
#include "awards/qsl/LabelsHost.h"
#include "core/DateTimeHelpers.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "platform/desktop/OpenFileWithApp.h"

#include <QDateTime>
#include <QFile>

namespace {

// Left, top, width and height, used as fallbacks for missing preferences and as the values the
// defaults button stores.
const QRect dymoDefaults(50, 10, 150, 50);

// Both formats must hold exactly one %d. Zero takes the second form, as in "0 Pages Printed".
QString plural(int n, const char *one, const char *many) { return QString::asprintf(n == 1 ? one : many, n); }

} // namespace

LabelsDataSource::LabelsDataSource(LabelsHost &host, Preferences &preferences, QObject *parent)
    : QObject(parent), m_host(host), m_preferences(preferences),
      m_printQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_print_labels_queue"))),
      m_exportQueue(DispatchQueue::createSerial(QStringLiteral("com.quenbrysoftware.vlmr_export_labels_queue")))
{
    // Loads the settings but not the selection, which stays empty until the first
    // reloadLabelsData.
    readPrefs();
}

LabelsDataSource::~LabelsDataSource()
{
    *m_alive = false;
    // The queued jobs capture a plain this pointer, so both queues are drained here, while the
    // members they use still exist.
    m_printQueue->drain(std::chrono::seconds(30));
    m_exportQueue->drain(std::chrono::seconds(30));
}

// ---- Preferences ----

void LabelsDataSource::readPrefs()
{
    // A missing or unknown stored title falls back to the first of its list: "7x2", "Addresses" or
    // "US Letter". The lists must therefore not be empty.
    const auto titleOr = [this](const QString &key, const QStringList &titles) {
        const QString stored = m_preferences.stringValue(key);
        return titles.contains(stored) ? stored : titles.first();
    };
    QStringList sheets;
    for (const LabelSheet::Size &size : LabelSheet::sizes())
        sheets << size.title;
    m_sheetTitle = titleOr(QStringLiteral("labels_per_page"), sheets);
    m_formatTitle = titleOr(QStringLiteral("labels_format"), LabelSheet::formatTitles());
    m_paperTitle = titleOr(QStringLiteral("paper_size"), LabelSheet::paperTitles());
    // Margins are held in inches for either paper; the centimetres shown for A4 are made in
    // LabelSheet's texts.
    m_xMargin = m_preferences.doubleValue(QStringLiteral("labels_x_margin_inches"), 0.15);
    m_yMargin = m_preferences.doubleValue(QStringLiteral("labels_y_margin_inches"), 0.5);
    m_printBoxes = m_preferences.boolValue(QStringLiteral("labels_print_boxes"), false);
    m_printFrequency = m_preferences.boolValue(QStringLiteral("labels_print_frequency"), false);
    // The one place m_dymoPlacement is set. Later edits go to the preferences alone, so the value
    // a print job reads does not change under it.
    m_dymoPlacement = storedDymoPlacement();
}

void LabelsDataSource::savePrefs()
{
    m_preferences.setString(QStringLiteral("labels_per_page"), m_sheetTitle);
    m_preferences.setString(QStringLiteral("labels_format"), m_formatTitle);
    m_preferences.setString(QStringLiteral("paper_size"), m_paperTitle);
    m_preferences.setDouble(QStringLiteral("labels_x_margin_inches"), m_xMargin);
    m_preferences.setDouble(QStringLiteral("labels_y_margin_inches"), m_yMargin);
    m_preferences.setBool(QStringLiteral("labels_print_boxes"), m_printBoxes);
}

QRect LabelsDataSource::storedDymoPlacement() const
{
    // Each value falls back on its own, so a partly stored placement is completed from the
    // defaults. Width and height are stored rather than the far edges because QRect::right() is
    // left + width - 1, here 199 and not 200.
    return QRect(m_preferences.intValue(QStringLiteral("dymo_left"), dymoDefaults.left()),
                 m_preferences.intValue(QStringLiteral("dymo_top"), dymoDefaults.top()),
                 m_preferences.intValue(QStringLiteral("dymo_width"), dymoDefaults.width()),
                 m_preferences.intValue(QStringLiteral("dymo_height"), dymoDefaults.height()));
}

void LabelsDataSource::dymoDimensionsChanged(const QRect &placement)
{
    m_preferences.setInt(QStringLiteral("dymo_left"), placement.left());
    m_preferences.setInt(QStringLiteral("dymo_top"), placement.top());
    m_preferences.setInt(QStringLiteral("dymo_width"), placement.width());
    m_preferences.setInt(QStringLiteral("dymo_height"), placement.height());
}

void LabelsDataSource::dymoDefaultsPressed() { dymoDimensionsChanged(dymoDefaults); }

QString LabelsDataSource::dymoQueueName() const
{
    return m_preferences.stringValue(QStringLiteral("dymo_printer_queue"), DymoLabelPrinter::defaultQueueName());
}

void LabelsDataSource::setDymoQueueName(const QString &name)
{
    // Blanks around a typed name would become part of the queue name that queueExists looks up.
    m_preferences.setString(QStringLiteral("dymo_printer_queue"), name.trimmed());
}

void LabelsDataSource::setSheetTitle(const QString &title)
{
    // The member is set first because savePrefs writes from the members and sheet() builds its
    // geometry from them. The reload also picks up whatever is selected in the log by now.
    m_sheetTitle = title;
    savePrefs();
    reloadLabelsData();
}

void LabelsDataSource::setPaperTitle(const QString &title)
{
    m_paperTitle = title;
    savePrefs();
    reloadLabelsData();
}

void LabelsDataSource::setFormatTitle(const QString &title)
{
    m_formatTitle = title;
    savePrefs();
    reloadLabelsData();
}

void LabelsDataSource::setMargins(double xMargin, double yMargin)
{
    m_xMargin = xMargin;
    m_yMargin = yMargin;
    savePrefs();
    reloadLabelsData();
}

void LabelsDataSource::setPrintBoxes(bool on)
{
    // No reload is needed: the frames appear on the rendered pages, while the preview's text, font
    // size and geometry do not depend on them.
    m_printBoxes = on;
    savePrefs();
}

// ---- Preview ----

LabelSheet LabelsDataSource::sheet() const { return LabelSheet(m_sheetTitle, m_paperTitle, m_xMargin, m_yMargin); }

void LabelsDataSource::reloadLabelsData()
{
    const LabelSheet geometry = sheet();
    emit marginTextsChanged(geometry.xMarginText(), geometry.yMarginText());
    const double density = LabelSheet::screenDensity;
    // The height is divided by four for the four lines of a label. With the default 7x2 US Letter
    // sheet the sample line must fit 72 * 3.875 = 279 by 72 * 1.429 / 4 = 25.7.
    m_screenFontSize = LabelPageRenderer::fittingFontSize(50, 0.5, density * geometry.labelWidth(),
                                                          density * geometry.labelHeight() / 4, density);
    // The selection and the font size must be in place before previewChanged, since listeners read
    // them back through previewText and screenFontSize.
    m_selectedQSOs = m_host.selectedLogQSOs();
    emit markSentEnabled(!m_selectedQSOs.isEmpty());
    emit previewChanged();
    emit statusChanged(QString::asprintf("%d QSOs Selected in Log", int(m_selectedQSOs.size())));
}

QString LabelsDataSource::displayString(const QSOObject &qso) const
{
    return LabelText::displayString(qso, LabelText::formatFromTitle(m_formatTitle), m_printFrequency);
}

int LabelsDataSource::previewRowCount() const
{
    const int columns = sheet().columns();
    // Rounds up so that a partly filled last row counts: 5 contacts in 2 columns give 6 / 2 = 3
    // rows.
    return int((m_selectedQSOs.size() + columns - 1) / columns);
}

QString LabelsDataSource::previewText(int row, int column) const
{
    const int columns = sheet().columns();
    // Without this check a column past the end would run on into the next row: in 2 columns, row 0
    // column 2 would show the contact of row 1 column 0.
    if (column < 0 || column >= columns)
        return QString();
    const qsizetype index = qsizetype(row) * columns + column;
    // Cells after the last contact are blank. With 5 contacts in 2 columns, row 2 column 1 has
    // index 5 and gets a null string.
    return index < m_selectedQSOs.size() ? displayString(*m_selectedQSOs.at(index)) : QString();
}

// ---- Status from the jobs ----

void LabelsDataSource::postStatus(const QString &text)
{
    std::weak_ptr<bool> alive = m_alive;
    // Lets a worker report without emitting from its own thread. The weak reference is tested when
    // the callback runs, not when it is queued, because the controller may go in between.
    DispatchQueue::main()->async([this, alive, text] {
        if (!alive.expired())
            emit statusChanged(text);
    });
}

// ---- Sheets ----

void LabelsDataSource::labelsPrint()
{
    if (m_selectedQSOs.isEmpty()) {
        m_host.beep();
        return;
    }
    // The selection and geometry are copied on the calling thread, and the job takes its page
    // count from these copies.
    m_printQueue->async([this, qsos = m_selectedQSOs, geometry = sheet()] { printLabelsThread(qsos, geometry); });
}

void LabelsDataSource::printLabelsThread(QSOList qsos, LabelSheet geometry)
{
    std::weak_ptr<bool> alive = m_alive;
    // The lock guards the whole job. When it is refused the job must leave without calling
    // unlockDatabase, as it holds nothing.
    if (!m_host.lockDatabase()) {
        DispatchQueue::main()->async([this, alive] {
            if (alive.expired())
                return;
            m_host.beep();
            emit statusChanged(QStringLiteral("Database is locked"));
        });
        return;
    }
    const int pages = geometry.pageCount(qsos.size());
    for (int page = 0; page < pages; ++page) {
        // Asked before each page is queued. The break leaves just the loop, so the unlock below is
        // still reached.
        if (m_host.checkForCancelAlert(QStringLiteral("Stopped Printing Labels")))
            break;
        // The worker queues the page and does not wait for it; rendering, writing and opening
        // happen on the main thread, where LabelPageRenderer has to run. Pages count from 0 here
        // and from 1 in the status.
        DispatchQueue::main()->async([this, alive, page, pages] {
            if (alive.expired())
                return;
            emit statusChanged(QString::asprintf("Printing Label Page %d of %d", page + 1, pages));
            printImagePage(page);
        });
    }
    postStatus(plural(pages, "%d Page Printed", "%d Pages Printed"));
    m_host.unlockDatabase();
}

bool LabelsDataSource::printImagePage(int page)
{
    // Filled by position in the order format, frequency, boxes. Swapping the two flags would still
    // compile.
    LabelPageRenderer::Options options{m_formatTitle, m_printFrequency, m_printBoxes};
    const QImage image = LabelPageRenderer::renderPage(sheet(), m_selectedQSOs, page, options);
    const QString path = LabelPageRenderer::pagePath(m_host.qslPath(), page);
    QString error;
    // A page that could not be written whole is reported and not opened.
    if (!LabelPageRenderer::writePage(image, path, &error)) {
        debugLog(QStringLiteral("printImagePage:%1 not written: %2").arg(path, error));
        // The error text goes in last, so any percent signs in it are not taken for places to
        // fill.
        emit statusChanged(QStringLiteral("Label page %1 not written: %2").arg(page + 1).arg(error));
        return false;
    }
    // The desktop's opener picks the operator's image viewer, which prints.
    openFileWithApp(path, QStringLiteral("xdg-open"), true);
    return true;
}

void LabelsDataSource::labelsMarkSent()
{
    const int n = int(m_selectedQSOs.size());
    if (n == 0) {
        m_host.beep();
        emit statusChanged(QStringLiteral("No QSOs Selected in Log"));
        m_host.showCriticalAlert(QStringLiteral("Mark Selected Sent"), QStringLiteral("Nothing is selected in your Log."));
        return;
    }
    emit statusChanged(plural(n, "Marking %d QSO Sent", "Marking %d QSOs Sent"));
    // The stamp carries the time in UTC, taken once when the button is pressed.
    const QString stamp = QStringLiteral("Label Printed %1")
                              .arg(DateTimeHelpers::adifDateNoSeconds(QDateTime::currentDateTimeUtc()));
    m_host.tagQSLSentReceived(4, stamp);
    std::weak_ptr<bool> alive = m_alive;
    // The delay keeps the "Marking" status on view for a second; emitted at once, the second
    // message would replace it immediately.
    DispatchQueue::main()->after(std::chrono::seconds(1), [this, alive, n] {
        if (!alive.expired())
            emit statusChanged(plural(n, "%d QSO Marked Sent", "%d QSOs Marked Sent"));
    });
}

// ---- DYMO ----

bool LabelsDataSource::labelsDymoPrint()
{
    if (m_selectedQSOs.isEmpty()) {
        m_host.beep();
        return false;
    }
    // Shares the serial print queue with the sheets, so a DYMO job waits for a sheet job ahead of
    // it. The true returned below means queued, not printed.
    m_printQueue->async([this, qsos = m_selectedQSOs] { printDymoLabelsThread(qsos); });
    return true;
}

void LabelsDataSource::printDymoLabelsThread(QSOList qsos)
{
    std::weak_ptr<bool> alive = m_alive;
    if (!m_host.lockDatabase()) {
        DispatchQueue::main()->async([this, alive] {
            if (alive.expired())
                return;
            m_host.beep();
            emit statusChanged(QStringLiteral("Database is locked"));
        });
        return;
    }
    const int total = int(qsos.size());
    int printed = 0;
    const QString queue = dymoQueueName();
    // With a PDF path set no printer queue is needed, so the check is skipped. Otherwise a missing
    // queue ends in an alert, shown from the main queue, and printed stays 0.
    if (m_dymoPdfPath.isEmpty() && !DymoLabelPrinter::queueExists(queue)) {
        DispatchQueue::main()->async([this, alive, queue] {
            if (!alive.expired())
                m_host.showCriticalAlert(QStringLiteral("Application missing"),
                                         QStringLiteral("%1 is not a printer queue of this computer").arg(queue));
        });
    } else {
        DymoLabelPrinter printer(queue, m_dymoPlacement, m_dymoPdfPath);
        QString error;
        // When begin fails its reason is posted, and neither printLabel nor end is called.
        if (!printer.begin(&error)) {
            debugLog(QStringLiteral("printDymoLabel:%1").arg(error));
            postStatus(error);
        } else {
            for (const QSORecord &qso : qsos) {
                postStatus(QString::asprintf("Printing Dymo Label %d of %d", printed + 1, total));
                // The first label that fails ends the run, but end() is still called. The count
                // rises after a success: if the second of 3 labels fails, the status reads "1 of
                // 3".
                if (!printer.printLabel(displayString(*qso)))
                    break;
                ++printed;
            }
            printer.end();
        }
    }
    // Every branch above comes together here, so the lock is released once whatever the printer
    // did.
    m_host.unlockDatabase();
    postStatus(QString::asprintf("%d of %d Dymo Labels Printed", printed, total));
}

// ---- Export ----

bool LabelsDataSource::canExport()
{
    // Gives the beep and status itself, so a caller just stops on false. exportLabels has no such
    // check and would write an empty file for an empty selection.
    if (!m_selectedQSOs.isEmpty())
        return true;
    m_host.beep();
    emit statusChanged(QStringLiteral("No QSOs Selected in Log"));
    return false;
}

QString LabelsDataSource::proposedExportName() const
{
    // The name has no extension. The two address formats share one name, and anything else takes
    // the details name.
    const LabelText::Format format = LabelText::formatFromTitle(m_formatTitle);
    return format == LabelText::Format::Addresses || format == LabelText::Format::AddressesNoCall
               ? QStringLiteral("Vellumar Address Labels")
               : QStringLiteral("Vellumar QSO Details Labels");
}

bool LabelsDataSource::exportDisplay() const
{
    return m_preferences.boolValue(QStringLiteral("export_labels_display"), false);
}

void LabelsDataSource::exportLabels(const QString &path, bool csv, bool display)
{
    // Remembers the choice for exportDisplay to offer next time; the job itself uses the value
    // passed in.
    m_preferences.setBool(QStringLiteral("export_labels_display"), display);
    m_exportQueue->async([this, qsos = m_selectedQSOs, path, csv, display] { exportLabelsThread(qsos, path, csv, display); });
}

void LabelsDataSource::exportLabelsThread(QSOList qsos, QString path, bool csv, bool display)
{
    std::weak_ptr<bool> alive = m_alive;
    if (!m_host.lockDatabase()) {
        DispatchQueue::main()->async([this, alive] {
            if (alive.expired())
                return;
            m_host.beep();
            emit statusChanged(QStringLiteral("Database is locked"));
        });
        return;
    }
    const LabelText::Format format = LabelText::formatFromTitle(m_formatTitle);
    const int total = int(qsos.size());
    QFile file(path);
    QString failure;
    // Truncate replaces an existing file. A failed open skips the writing but still goes through
    // the unlock and the report below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failure = file.errorString();
        debugLog(QStringLiteral("exportLabelsThread:1:%1").arg(failure));
    } else {
        int counter = 1;
        for (const QSORecord &qso : qsos) {
            postStatus(QString::asprintf("Exporting Label %d of %d", counter++, total));
            // exportLine leaves out the line end, so CR LF is added here for both flavours. The
            // line is already UTF-8 bytes, which makes its size comparable with the byte count
            // that write returns.
            const QByteArray line = LabelText::exportLine(*qso, format, m_printFrequency, csv).toUtf8() + "\r\n";
            // A short count or -1 is a failure. Here and below the isEmpty test keeps the first
            // reason from being overwritten by later ones; the loop goes on with the remaining
            // contacts.
            if (file.write(line) != line.size() && failure.isEmpty()) {
                failure = file.errorString();
                debugLog(QString::fromLatin1(csv ? "exportLabelsThread:2:%1" : "exportLabelsThread:3:%1").arg(failure));
            }
        }
        // QFile buffers its writes, so a full disk may show up here although each write reported
        // success.
        if (!file.flush() && failure.isEmpty())
            failure = file.errorString();
        file.close();
        // close() returns nothing, so a failure in it can be seen only through error().
        if (file.error() != QFileDevice::NoError && failure.isEmpty())
            failure = file.errorString();
        if (!failure.isEmpty())
            debugLog(QStringLiteral("exportLabelsThread:4:%1").arg(failure));
    }
    m_host.unlockDatabase();
    // Captures the results by value, because the worker's variables are gone by the time this
    // runs. The file is opened for viewing only when no failure was recorded.
    DispatchQueue::main()->async([this, alive, total, failure, path, display] {
        if (alive.expired())
            return;
        if (!failure.isEmpty()) {
            // A count alone would pass a truncated file off as complete.
            emit statusChanged(QStringLiteral("Labels file incomplete: %1").arg(failure));
            return;
        }
        emit statusChanged(QString::asprintf("%d Labels Exported", total));
        if (display)
            openFileWithApp(path, QStringLiteral("xdg-open"), false);
    });
}
