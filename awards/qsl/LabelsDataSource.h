#pragma once

#include "awards/qsl/LabelSheet.h"
#include "platform/DispatchQueue.h"
#include "records/QSOList.h"

#include <QObject>
#include <QRect>
#include <memory>

class LabelsHost;
class Preferences;

// The Labels page's controller: the contacts selected in the log when the
// preview was last rebuilt, the sheet, paper, format and margins (kept in
// the preferences), the label pages written as 300-dpi PNG files and opened
// in the desktop's image viewer, marking the contacts sent, DYMO labels and
// the label export. Settings and the preview on the main thread; print and
// export jobs on their serial queues under the log's busy mark, reporting
// on the main queue.
class LabelsDataSource : public QObject
{
    Q_OBJECT

public:
    LabelsDataSource(LabelsHost &host, Preferences &preferences, QObject *parent = nullptr);
    ~LabelsDataSource() override;

    // Geometry and the selection again; the preview follows.
    void reloadLabelsData();
    LabelSheet sheet() const;
    const QSOList &selectedQSOs() const { return m_selectedQSOs; }
    QString displayString(const QSOObject &qso) const;
    // The preview table: one cell per label, columns as on the sheet.
    int previewRowCount() const;
    // The preview's point size: the largest, from 50 down by 0.5, at which
    // the sample address line fits a quarter of the label at screen density.
    double screenFontSize() const { return m_screenFontSize; }
    QString previewText(int row, int column) const;

    QString sheetTitle() const { return m_sheetTitle; }
    QString paperTitle() const { return m_paperTitle; }
    QString formatTitle() const { return m_formatTitle; }
    double xMargin() const { return m_xMargin; }
    double yMargin() const { return m_yMargin; }
    bool printBoxes() const { return m_printBoxes; }
    void setSheetTitle(const QString &title);
    void setPaperTitle(const QString &title);
    void setFormatTitle(const QString &title);
    void setMargins(double xMargin, double yMargin);
    void setPrintBoxes(bool on);

    // The print button: one page image per sheet, opened for printing.
    void labelsPrint();
    // One page: rendered, written and opened. Main thread.
    bool printImagePage(int page);
    void labelsMarkSent();

    // DYMO: the values used for printing are those read at start; edits
    // are stored at once and apply from the next start.
    QRect dymoPlacement() const { return m_dymoPlacement; }
    QRect storedDymoPlacement() const;
    void dymoDimensionsChanged(const QRect &placement);
    void dymoDefaultsPressed();
    QString dymoQueueName() const;
    void setDymoQueueName(const QString &name);
    // The DYMO button; false when nothing is selected.
    bool labelsDymoPrint();
    // Pages to this PDF file instead of the printer queue.
    void setDymoPdfOutput(const QString &path) { m_dymoPdfPath = path; }

    // The export: false (a beep and a status) when nothing is selected.
    bool canExport();
    QString proposedExportName() const;
    bool exportDisplay() const;
    void exportLabels(const QString &path, bool csv, bool display);

    DispatchQueuePtr printQueue() const { return m_printQueue; }
    DispatchQueuePtr exportQueue() const { return m_exportQueue; }

signals:
    void statusChanged(const QString &text);
    void previewChanged();
    void marginTextsChanged(const QString &xText, const QString &yText);
    void markSentEnabled(bool enabled);

private:
    void readPrefs();
    void savePrefs();
    void postStatus(const QString &text);
    void printLabelsThread(QSOList qsos, LabelSheet sheet);
    void printDymoLabelsThread(QSOList qsos);
    void exportLabelsThread(QSOList qsos, QString path, bool csv, bool display);

    LabelsHost &m_host;
    Preferences &m_preferences;
    DispatchQueuePtr m_printQueue;
    DispatchQueuePtr m_exportQueue;
    QSOList m_selectedQSOs;
    double m_screenFontSize = 50;
    QString m_sheetTitle;
    QString m_paperTitle;
    QString m_formatTitle;
    double m_xMargin = 0.15;
    double m_yMargin = 0.5;
    bool m_printBoxes = false;
    bool m_printFrequency = false;
    QRect m_dymoPlacement;
    QString m_dymoPdfPath;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
