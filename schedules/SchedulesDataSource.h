#pragma once

#include "schedules/SchedulesControl.h"
#include "schedules/schedule.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DXSpotObject;
class SchedulesTableModel;

// The Schedules page's logic: the daily timetable (factory timetables or the
// operator's edited copy) and the NCDXF/IARU beacon timetable of one band,
// the blinking UTC clock, and the once-a-second check that tunes the radio
// to the entry on the air. The page (SchedulesWindow) shows what this holds
// and hands the operator's actions here; nothing here reads a widget. Main
// thread only.
class SchedulesDataSource : public QObject, public SchedulesControl
{
    Q_OBJECT

public:
    struct Services
    {
        std::function<QString()> dataPath;
        // The shipped "data_files" folder.
        QString shippedDataPath;
        std::function<QString()> logPath;
        // The DXCC entity name of a call; empty when unknown.
        std::function<QString(const QString &call)> countryOfCall;
        // The radio's receive frequency in MHz and when the operator last tuned it.
        std::function<double()> getRxFrequency;
        std::function<QDateTime()> radioLastTuned;
        // Both go through the rig's tune queue, never straight to the port.
        std::function<void(double megahertz)> queueTuneWithFrequency;
        std::function<void(double megahertz, const QString &mode)> queueFrequencyAndModeString;
        std::function<void(const std::shared_ptr<DXSpotObject> &spot)> requestLookup;
        // The main window's status line.
        std::function<void(const QString &text)> showStatus;
        std::function<void(int page)> setMainTab;
        std::function<void(const QString &address)> openUrlWithString;
        std::function<QColor()> defaultTableTextColor;
        std::function<void()> beep;
    };

    // Column identifiers, in table order: the record's property names.
    static const QStringList &columnIdentifiers();
    static constexpr int schedulesPage = 4;

    explicit SchedulesDataSource(Services services, QObject *parent = nullptr);
    ~SchedulesDataSource() override;

    // SchedulesControl
    void startSchedulesController() override;
    void checkSchedule() override;
    void refreshSchedules() override;
    void scrollToNow(bool animated) override;

    // The timetable files.
    void loadFactorySchedules(const QString &name);
    void loadBeaconSchedules(int bandIndex);
    using TimetableParser = std::function<QList<schedule>(const QString &text)>;
    std::optional<QList<schedule>> loadTimetable(const QString &name, const TimetableParser &parse,
                                                 QString *readPath = nullptr);
    const schedule *scheduleInDefaults(const schedule &probe) const;
    bool saveModifiedSchedules();

    // The operator's actions on the page.
    void addSchedule();
    void deleteSchedule();
    void tuneTo(int clickedRow);
    // Whether the context menu's "Tune to" item is enabled when the menu opens on this row (-1: none).
    bool menuWillOpen(int clickedRow) const;
    void gotoNCDXFUrl();
    void schedulesChanged(bool on);
    void schedulesToggled();
    void beaconsChanged(bool on);
    void beaconBandChanged(int index);
    void tableViewSelectionDidChange(const QList<int> &rows);
    void sortDescriptorsDidChange(const QString &column, bool ascending);
    // A cell edit of the schedule list; false when refused (beacon mode, bad value).
    bool setObjectValue(int row, const QString &column, const QVariant &value);

    // What the page shows.
    bool beaconMode() const { return m_beaconsEnabled; }
    bool schedulesEnabled() const { return m_schedulesEnabled; }
    int beaconBand() const { return m_beaconBand; }
    const QList<schedule> &schedules_array() const { return m_schedules; }
    const QList<schedule> &beacon_array() const { return m_beacons; }
    const QList<schedule> &shownList() const { return m_beaconsEnabled ? m_beacons : m_schedules; }
    const QList<int> &selectedRows() const { return m_selectedRows; }
    QString utcText() const { return m_utcText; }
    QString statusText() const { return m_statusText; }
    QString sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    bool deleteButtonEnabled() const { return !m_beaconsEnabled && !m_selectedRows.isEmpty(); }
    QColor textColor(const schedule &record) const;
    SchedulesTableModel *model() const { return m_model.get(); }

signals:
    void utcTextChanged(const QString &text);
    void statusTextChanged(const QString &text);
    // Select the row alone and scroll it into view.
    void rowSelected(int row);
    void selectionCleared();
    void scrollToRow(int row);
    // The switches changed from here (the menu item) or at start: the page follows.
    void switchesChanged();
    void deleteButtonEnabledChanged(bool enabled);

private:
    void loadSwitches();
    void savePrefs();
    void setStatus(const QString &text);
    void selectRowAlone(int row);
    void reloadTable();
    void sortSchedules();
    void tuneToSchedule(const schedule &record);
    void deleteRows(const QList<int> &rows);
    void checkScheduleMode(int minuteOfDay, const QDateTime &now);
    void checkBeaconMode(int minuteOfDay, int second, const QDateTime &now);
    static bool scheduleIsOn(const schedule &record, int minuteOfDay);

    Services m_services;
    QList<schedule> m_schedules;
    QList<schedule> m_beacons;
    QList<int> m_selectedRows;
    bool m_schedulesEnabled = false;
    bool m_beaconsEnabled = false;
    int m_beaconBand = 0;
    QString m_sortColumn = QStringLiteral("start_time");
    bool m_sortAscending = true;
    QString m_utcText;
    QString m_statusText;
    std::unique_ptr<SchedulesTableModel> m_model;
};
