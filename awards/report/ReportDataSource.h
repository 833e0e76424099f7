#pragma once

#include "awards/report/ReportExport.h"
#include "records/QSOList.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

class Preferences;
class ReportHost;
class ReportTableModel;
class ReportWindow;

// The report window's controller: the report list taken from the log window,
// the shown columns and the table font (both kept in the preferences), and
// the export of what the table shows. It makes its window on the first
// report request. Main thread; only the export's records are written on a
// background queue.
class ReportDataSource : public QObject
{
    Q_OBJECT

public:
    ReportDataSource(ReportHost &host, Preferences &preferences, QObject *parent = nullptr);
    ~ReportDataSource() override;

    // The start-up step: applies the stored column choice and writes it back.
    void startReportDataSource();
    // The Log menu's report: the log window's selected contacts in row order,
    // or all it lists when nothing is selected; replaces the previous report
    // and brings the window forward.
    void reportRequested();
    // The window closed: the list lets go of the log's contacts.
    void windowWillClose();

    bool isColumnShown(const QString &identifier) const;
    // A column checkbox: shows or hides the column and saves every column's
    // state.
    void setColumnShown(const QString &identifier, bool shown);

    QFont reportFont() const { return m_reportFont; }
    // The font chosen in the font dialog; remembered by name and size.
    void changeFont(const QFont &font);

    // Writes the list in its current order with the columns given (the
    // visible ones in the table's order). False when the file cannot be made
    // (the status line says why); the rest runs in the background.
    bool exportReport(const QString &path, bool csv, const QStringList &visibleColumns);
    // Exports now running; the window's spinner turns while it is not 0.
    int runningExports() const { return m_runningExports; }

    ReportTableModel &model() const { return *m_model; }
    QString statusText() const { return m_statusText; }
    ReportWindow *window() const;
    void reloadData();

signals:
    void columnVisibilityChanged();
    void fontChanged(const QFont &font);
    void statusChanged(const QString &text);
    void exportsRunningChanged(bool running);
    void exportFinished(const QString &failure);

private:
    void readColumnPrefs();
    void saveColumnPrefs();
    void readPrefs();
    void showRecordCount();
    void setStatus(const QString &text);
    ReportWindow &ensureWindow();
    void exportEnded(int written, int total, const QString &failure);

    ReportHost &m_host;
    Preferences &m_preferences;
    std::unique_ptr<ReportTableModel> m_model;
    QHash<QString, bool> m_shown;
    QFont m_reportFont;
    QString m_statusText;
    int m_runningExports = 0;
    QPointer<ReportWindow> m_window;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
