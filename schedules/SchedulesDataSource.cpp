/*
 * Keeps the daily timetable and the beacon timetable of one band as two lists, and on each check
 * looks for the entry now on the air and tunes the radio to it. Loading runs from a file through a
 * parser into a list, then for the daily one through sorting and a model reset to the page. The
 * beacon switch decides which list is shown and checked. The selection is held as row numbers of
 * the shown list, so code that reorders, swaps or shortens that list has to clear it. Radio,
 * lookup and status line are optional callbacks, tested before they are called.
 */
#include "schedules/SchedulesDataSource.h"

#include "core/DateTimeHelpers.h"
#include "core/FileHelpers.h"
#include "core/UserAlert.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "records/DXSpotObject.h"
#include "reference/ShippedListFallback.h"
#include "schedules/ScheduleFiles.h"
#include "schedules/SchedulesTableModel.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {

const QString schedulesEnabledKey = QStringLiteral("schedules_enabled");
const QString beaconsEnabledKey = QStringLiteral("beacons_enabled");
const QString beaconsBandKey = QStringLiteral("beacons_band");
const QString persistOrderKey = QStringLiteral("persist_schedules_order");
// The table's own saved sort, used when the operator asked to keep it.
const QString savedSortColumnKey = QStringLiteral("schedules_table_sort_column");
const QString savedSortAscendingKey = QStringLiteral("schedules_table_sort_ascending");

// The operator tuned this recently: the schedule does not pull the radio back yet.
constexpr qint64 pullBackPauseSeconds = 60;
// Ten-second slots in a three-minute cycle make 18 slots, after which the first one comes round
// again.
constexpr int beaconSlotSeconds = 10;
constexpr int beaconCycleMinutes = 3;

} // namespace

// The order is shared: the table model's titles and its check box in column 0 follow it, and the
// saved sort is stored by these names. Moving or renaming a column means changing those places as
// well.
const QStringList &SchedulesDataSource::columnIdentifiers()
{
    static const QStringList columns{QStringLiteral("enabled"), QStringLiteral("start_time"),
                                     QStringLiteral("end_time"),  QStringLiteral("country"),
                                     QStringLiteral("station"),   QStringLiteral("notes"),
                                     QStringLiteral("frequency")};
    return columns;
}

// The model receives a reference to this object while it is still being built, which works because
// its constructor just stores it. The switches are read here; the timetables wait for
// startSchedulesController.
SchedulesDataSource::SchedulesDataSource(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_model(std::make_unique<SchedulesTableModel>(*this))
{
    loadSwitches();
}

// Defined here because the header merely forward-declares SchedulesTableModel, and the unique_ptr
// needs the complete type to delete it.
SchedulesDataSource::~SchedulesDataSource() = default;

void SchedulesDataSource::loadSwitches()
{
    Preferences preferences;
    m_schedulesEnabled = preferences.boolValue(schedulesEnabledKey, false);
    m_beaconsEnabled = preferences.boolValue(beaconsEnabledKey, false);
    const int band = preferences.intValue(beaconsBandKey, 0);
    // An index the band pop-up does not have leaves its selection as it is.
    if (band >= 0 && band < ScheduleFiles::beaconBandTitles().size())
        m_beaconBand = band;
}

// Writes all three switches together, so each handler has to update its member before calling
// this. The sort is saved separately, in sortDescriptorsDidChange.
void SchedulesDataSource::savePrefs()
{
    Preferences preferences;
    preferences.setBool(schedulesEnabledKey, m_schedulesEnabled);
    preferences.setBool(beaconsEnabledKey, m_beaconsEnabled);
    preferences.setInt(beaconsBandKey, m_beaconBand);
}

void SchedulesDataSource::setStatus(const QString &text)
{
    m_statusText = text;
    emit statusTextChanged(text);
}

// ---- Start and refresh ----

void SchedulesDataSource::startSchedulesController()
{
    // Beacons are loaded here and again when the band changes; refreshSchedules leaves them alone.
    if (m_beacons.isEmpty())
        loadBeaconSchedules(m_beaconBand);
    Preferences preferences;
    if (preferences.contains(persistOrderKey) && preferences.boolValue(persistOrderKey, false)) {
        debugLog(QStringLiteral("startSchedulesController:persist_schedules_order"));
        const QString column = preferences.stringValue(savedSortColumnKey, m_sortColumn);
        // An unknown saved name is dropped, which keeps m_sortColumn one of columnIdentifiers. The
        // page looks up its position there for the header arrow.
        if (columnIdentifiers().contains(column))
            m_sortColumn = column;
        m_sortAscending = preferences.boolValue(savedSortAscendingKey, true);
    } else {
        m_sortColumn = QStringLiteral("start_time");
        m_sortAscending = true;
    }
    // Sent after the sort is settled, because the page answers by reading both the switches and
    // the sort column.
    emit switchesChanged();
    emit deleteButtonEnabledChanged(false);
    refreshSchedules();
    scrollToNow(false);
}

// Rebuilds the daily list from either the operator's file or the factory timetables; the two
// sources are not mixed. It ends with a check, so a refresh can tune the radio at once instead of
// waiting for the next second.
void SchedulesDataSource::refreshSchedules()
{
    m_schedules.clear();
    const QString userFile = (m_services.logPath ? m_services.logPath() : QString()) + QLatin1Char('/')
                             + QLatin1String(ScheduleFiles::userFileName);
    const std::optional<QList<schedule>> userRecords = ScheduleFiles::readUserSchedules(userFile);
    // A file that reads but holds no entry counts as no file, and the factory lists are loaded.
    if (userRecords && !userRecords->isEmpty()) {
        for (const schedule &record : *userRecords) {
            // The list was emptied above, so this finds repeats within the operator's own file.
            // The first of two equal entries stays, and it becomes enabled if any later one is.
            const schedule *match = scheduleInDefaults(record);
            if (!match) {
                m_schedules.append(record);
            } else if (record.enabled != 0) {
                // The pointer is turned into an index before the list is opened for writing, since
                // write access may detach a QList and move its elements.
                schedule &kept = m_schedules[match - m_schedules.constData()];
                kept.enabled = 1;
                kept.userModified = true;
            }
        }
        setStatus(QStringLiteral("User Modified Schedule"));
    } else {
        loadFactorySchedules(QStringLiteral("ptswtab"));
        loadFactorySchedules(QStringLiteral("hamnets"));
    }
    // Sorting comes before the reset because it also drops a schedule selection whose row numbers
    // belonged to the old list.
    sortSchedules();
    reloadTable();
    checkSchedule();
}

// Appends to the list, so several timetables can be loaded one after another. If none of the
// copies can be used, the list and the status text stay as they were.
void SchedulesDataSource::loadFactorySchedules(const QString &name)
{
    QString path;
    const std::optional<QList<schedule>> records = loadTimetable(
        name, [name](const QString &text) { return ScheduleFiles::parseFactoryTimetable(text, name); }, &path);
    if (!records)
        return;
    m_schedules.append(*records);
    // The status has room for one timetable's date, and ptswtab supplies it; hamnets adds its
    // entries silently. Without a file date the text ends after the colon.
    if (name == QLatin1String("ptswtab")) {
        const std::optional<QDateTime> modified = localFileModDate(path);
        const QString date = modified ? QLocale(QStringLiteral("en_US_POSIX")).toString(modified->toLocalTime(), QStringLiteral("yyyy/MM/dd"))
                                      : QString();
        setStatus(QStringLiteral("ptswtab: %1").arg(date));
    }
}

// The old band's slots are removed first, and a failed load leaves the list empty, so slots of
// another band are not tuned by mistake.
void SchedulesDataSource::loadBeaconSchedules(int bandIndex)
{
    m_beacons.clear();
    const QString name = ScheduleFiles::beaconFileName(bandIndex);
    const auto parse = [this, name](const QString &text) {
        return ScheduleFiles::parseBeaconTimetable(text, name, m_services.countryOfCall);
    };
    m_beacons = loadTimetable(name, parse).value_or(QList<schedule>());
}

// A timetable from the data folder's copy, or from the shipped one when that
// copy holds no entry of the timetable's shape or far fewer than the shipped
// one (an update cut short): a damaged download never empties the page while
// a good list is at hand. The refusal is logged and shown on the main window's
// status line.
std::optional<QList<schedule>> SchedulesDataSource::loadTimetable(const QString &name, const TimetableParser &parse,
                                                                  QString *readPath)
{
    const QString fileName = name + QStringLiteral(".dat");
    const QString dataPath = m_services.dataPath ? m_services.dataPath() : QString();
    // An empty data folder must give an empty path; joined with the slash it would point into the
    // root folder.
    const QString own = dataPath.isEmpty() ? QString() : dataPath + QLatin1Char('/') + fileName;
    const QString shipped = m_services.shippedDataPath + QLatin1Char('/') + fileName;
    // An unreadable file is passed on as an empty path.
    const auto readable = [](const QString &path) { return QFileInfo(path).isReadable() ? path : QString(); };
    const auto read = [&parse, readPath](const QString &path) -> std::optional<QList<schedule>> {
        const std::optional<QString> text = ScheduleFiles::readText(path);
        if (!text)
            return std::nullopt;
        QList<schedule> records = parse(*text);
        // Text without a single entry is reported as a failed read, the same as a file that could
        // not be opened.
        if (records.isEmpty()) {
            debugLog(QStringLiteral("loadTimetable:%1 holds no timetable entry").arg(path));
            return std::nullopt;
        }
        // Set after a successful parse, so a failed read does not overwrite the caller's path.
        if (readPath)
            *readPath = path;
        return records;
    };
    const auto count = [](const QList<schedule> &records) { return records.size(); };
    const auto notice = [this](const QString &file, const QString &reason) {
        const QString text = QStringLiteral("%1: the shipped copy is in use (%2)").arg(file, reason);
        debugLog(QStringLiteral("loadTimetable:") + text);
        if (m_services.showStatus)
            m_services.showStatus(text);
    };
    return ShippedListFallback<QList<schedule>>::load(readable(own), readable(shipped), fileName, read, count, notice);
}

// Searches the list as it stands at the moment, whatever it was loaded from. The result points
// into m_schedules and is valid just until that list changes; null means no equal entry.
const schedule *SchedulesDataSource::scheduleInDefaults(const schedule &probe) const
{
    for (const schedule &record : m_schedules)
        if (record.sameEntryAs(probe))
            return &record;
    return nullptr;
}

// Hands over the whole list, not the edited rows alone, because refreshSchedules uses the
// operator's file in place of the factory timetables. Without a log folder it returns false and
// leaves the status text alone.
bool SchedulesDataSource::saveModifiedSchedules()
{
    const QString logPath = m_services.logPath ? m_services.logPath() : QString();
    if (logPath.isEmpty())
        return false;
    const QList<schedule> copy = m_schedules;
    const bool written = ScheduleFiles::writeUserSchedules(copy, logPath + QLatin1Char('/') + QLatin1String(ScheduleFiles::userFileName));
    if (!written)
        setStatus(QStringLiteral("Could not save the schedules"));
    return written;
}

// ---- The check ----

void SchedulesDataSource::checkSchedule()
{
    // The clock text is updated even with the schedules switched off. Colons show on even seconds
    // and blanks on odd ones: 12:34:56 is followed by 12 34 57.
    const QDateTime now = DateTimeHelpers::dateNextSecond().toUTC();
    const QTime time = now.time();
    m_utcText = now.toString(time.second() % 2 == 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH mm ss"));
    emit utcTextChanged(m_utcText);
    if (!m_schedulesEnabled)
        return;
    // Entries are compared in minutes since midnight UTC, so 12:34 becomes 12 * 60 + 34 = 754.
    const int minuteOfDay = time.hour() * 60 + time.minute();
    if (m_beaconsEnabled)
        checkBeaconMode(minuteOfDay, time.second(), now);
    else
        checkScheduleMode(minuteOfDay, now);
}

// The start minute belongs to the entry and the end minute does not: 1200 to 1300 is on from 12:00
// through 12:59, and the next entry can begin at 1300 without overlap. Equal start and end times
// give an entry that is never on. Entries that are disabled or have a start time under four
// characters are skipped.
bool SchedulesDataSource::scheduleIsOn(const schedule &record, int minuteOfDay)
{
    if (record.enabled == 0 || record.start_time.size() < 4)
        return false;
    const int start = record.startHour() * 60 + record.startMinute();
    const int end = record.endHour() * 60 + record.endMinute();
    // A start later than the end runs past midnight (2200 to 0200 is on at 0100).
    if (start > end)
        return minuteOfDay >= start || minuteOfDay < end;
    return start <= minuteOfDay && minuteOfDay < end;
}

// If several entries are on, the lowest row wins, so the current sort decides. Sorted by ascending
// start, 1000 to 1400 and 1200 to 1300 give the second entry at 1230, and the first again from
// 1300. With nothing on the air the radio stays where it is.
void SchedulesDataSource::checkScheduleMode(int minuteOfDay, const QDateTime &now)
{
    int active = -1;
    for (int row = 0; row < m_schedules.size(); ++row)
        if (scheduleIsOn(m_schedules.at(row), minuteOfDay))
            active = row;
    if (active < 0)
        return;
    const schedule &entry = m_schedules.at(active);
    // Daily entries hold kilohertz and the radio works in megahertz: 9410 becomes 9.41.
    const double megahertz = entry.frequency / 1000.0;
    // Already on frequency: nothing is queued and the selection is left to the operator. This also
    // keeps the check from tuning again every second.
    if (m_services.getRxFrequency && m_services.getRxFrequency() == megahertz)
        return;
    const QDateTime lastTuned = m_services.radioLastTuned ? m_services.radioLastTuned() : QDateTime();
    // The pause still holds at exactly 60 seconds and ends at 61. An invalid time means no known
    // tuning, hence no pause. As the check repeats, the entry is picked up later if it is still
    // on.
    if (lastTuned.isValid() && lastTuned.secsTo(now) <= pullBackPauseSeconds)
        return;
    selectRowAlone(active);
    tuneToSchedule(entry);
}

// Finds the slot from the minute within the cycle and the second within the minute. At 12:34:25
// minute 754 % 3 is 1, so the slot with minute 1 and second 20 is active until second 30. A day's
// 1440 minutes divide evenly by 3, so the cycle does not jump at midnight.
void SchedulesDataSource::checkBeaconMode(int minuteOfDay, int second, const QDateTime &now)
{
    int active = -1;
    for (int row = 0; row < m_beacons.size(); ++row) {
        const schedule &slot = m_beacons.at(row);
        if (slot.start_time.size() >= 4 && slot.beaconMinute() == minuteOfDay % beaconCycleMinutes
            && slot.beaconSecond() <= second && second < slot.beaconSecond() + beaconSlotSeconds)
            active = row;
    }
    // The selected row doubles as the mark that this slot has been handled, so tuning and lookup
    // run once per slot. If the operator selects another row, the next check takes the active slot
    // again.
    if (active < 0 || m_selectedRows == QList<int>{active})
        return;
    const schedule &slot = m_beacons.at(active);
    // Through the tune queue: the port's replies can take seconds, never on this thread.
    if (!m_services.getRxFrequency || m_services.getRxFrequency() != slot.frequency) {
        if (m_services.queueFrequencyAndModeString)
            m_services.queueFrequencyAndModeString(slot.frequency, QStringLiteral("CW"));
    }
    selectRowAlone(active);
    auto spot = std::make_shared<DXSpotObject>();
    spot->loadSpotWithCall(slot.station);
    spot->megahertz = slot.frequency;
    spot->setOrigin(DXSpotObject::OriginSchedule);
    spot->dxde = QStringLiteral("NCDXF/IARU Beacon");
    spot->setTimestamp(now);
    if (m_services.requestLookup)
        m_services.requestLookup(spot);
    if (m_services.showStatus)
        m_services.showStatus(QStringLiteral("Beacons has tuned to %1").arg(slot.station));
}

// Takes a daily entry, in kilohertz. The status text appears when the tuning is queued, before the
// radio has answered.
void SchedulesDataSource::tuneToSchedule(const schedule &record)
{
    if (m_services.queueTuneWithFrequency)
        m_services.queueTuneWithFrequency(record.frequency / 1000.0);
    if (m_services.showStatus)
        m_services.showStatus(QStringLiteral("Schedules has tuned to %1").arg(record.station));
}

// The member is set before the signal, because the page selects the row with its own selection
// signals blocked and reports nothing back.
void SchedulesDataSource::selectRowAlone(int row)
{
    m_selectedRows = {row};
    emit rowSelected(row);
    emit deleteButtonEnabledChanged(deleteButtonEnabled());
}

// Looks for rows that start or end in the current UTC hour and takes the last one; with no match
// it goes to the top. The animation flag is ignored.
void SchedulesDataSource::scrollToNow(bool)
{
    const int hour = Clock::nowUtc().time().hour();
    int target = 0;
    for (int row = 0; row < m_schedules.size(); ++row)
        if (m_schedules.at(row).startHour() == hour || m_schedules.at(row).endHour() == hour)
            target = row;
    emit scrollToRow(target);
}

// ---- Editing ----

bool SchedulesDataSource::setObjectValue(int row, const QString &column, const QVariant &value)
{
    // Beacon rows are refused because the row number would otherwise be applied to the daily list,
    // which is not the one on show.
    if (m_beaconsEnabled || row < 0 || row >= m_schedules.size())
        return false;
    schedule &record = m_schedules[row];
    if (column == QLatin1String("enabled")) {
        record.enabled = value.toInt() != 0 ? 1 : 0;
    } else if (column == QLatin1String("frequency")) {
        bool ok = false;
        const double kilohertz = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        // The text forms of infinity and not-a-number can parse successfully, so a finite check is
        // needed besides ok. A refused value leaves the record untouched.
        if (!ok || !std::isfinite(kilohertz) || kilohertz <= 0.0) {
            if (m_services.beep)
                m_services.beep();
            return false;
        }
        record.frequency = kilohertz;
    } else if (column == QLatin1String("start_time")) {
        record.start_time = value.toString();
    } else if (column == QLatin1String("end_time")) {
        record.end_time = value.toString();
    } else if (column == QLatin1String("country")) {
        record.country = value.toString();
    } else if (column == QLatin1String("station")) {
        record.station = value.toString();
    } else if (column == QLatin1String("notes")) {
        record.notes = value.toString();
    } else {
        return false;
    }
    // Marks the entry as the operator's own, which also takes it out of grey in the table.
    record.userModified = true;
    // A copy is kept for the tuning below, so that step does not depend on a reference into the
    // list after the save and the reset.
    const schedule edited = record;
    saveModifiedSchedules();
    // The list is not sorted again after an edit: the row stays under the operator's eyes and the
    // selected row numbers remain right.
    reloadTable();
    if (column == QLatin1String("enabled") && edited.enabled != 0)
        tuneToSchedule(edited);
    return true;
}

void SchedulesDataSource::addSchedule()
{
    m_schedules.append(schedule());
    sortSchedules();
    reloadTable();
    emit scrollToRow(0);
    // Saved now: a row added and never edited must survive a restart too.
    saveModifiedSchedules();
}

void SchedulesDataSource::deleteSchedule()
{
    if (m_selectedRows.isEmpty() || m_beaconsEnabled) {
        if (m_services.beep)
            m_services.beep();
        return;
    }
    UserAlert alert;
    alert.message = QStringLiteral("Are you sure you want to delete the %1 selected Schedules ?").arg(m_selectedRows.size());
    alert.informativeText = QStringLiteral("This action cannot be undone.");
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    alert.origin = QStringLiteral("deleteSchedule");
    // The answer arrives through a callback, so the rows are copied and this object is held by a
    // QPointer; if it is gone by then, nothing happens. Button 0 is OK, the first in the list
    // above.
    const QList<int> rows = m_selectedRows;
    alert.onDismiss = [source = QPointer<SchedulesDataSource>(this), rows](int button) {
        if (source && button == 0)
            source->deleteRows(rows);
    };
    UserAlertPresenter::present(alert);
}

// Copies the rows to keep instead of removing the others one by one, since each removal would
// shift the numbers after it: with rows 1 and 3, taking out 1 first would turn the old 3 into 2.
void SchedulesDataSource::deleteRows(const QList<int> &rows)
{
    QList<schedule> kept;
    for (int row = 0; row < m_schedules.size(); ++row)
        if (!rows.contains(row))
            kept.append(m_schedules.at(row));
    m_schedules = kept;
    // Cleared before the reset, because the page then selects again whatever rows are still held
    // here.
    m_selectedRows.clear();
    sortSchedules();
    reloadTable();
    emit selectionCleared();
    emit deleteButtonEnabledChanged(false);
    // Saved now, or the deleted rows would come back at the next start.
    saveModifiedSchedules();
}

void SchedulesDataSource::sortDescriptorsDidChange(const QString &column, bool ascending)
{
    // Also stops a header without a sort column, whose index of -1 yields an empty name.
    if (!columnIdentifiers().contains(column))
        return;
    m_sortColumn = column;
    m_sortAscending = ascending;
    Preferences preferences;
    preferences.setString(savedSortColumnKey, column);
    preferences.setBool(savedSortAscendingKey, ascending);
    sortSchedules();
    reloadTable();
}

// Sorts the daily list alone; beacon slots keep their loaded order. In beacon mode the selection
// refers to beacon rows, which do not move, so it is kept.
void SchedulesDataSource::sortSchedules()
{
    // Rows move: a selection by row number would point at other entries.
    if (!m_beaconsEnabled && !m_selectedRows.isEmpty()) {
        m_selectedRows.clear();
        emit selectionCleared();
        emit deleteButtonEnabledChanged(false);
    }
    const QString column = m_sortColumn;
    const auto key = [&column](const schedule &record) -> QVariant {
        if (column == QLatin1String("enabled"))
            return record.enabled;
        if (column == QLatin1String("frequency"))
            return record.frequency;
        if (column == QLatin1String("end_time"))
            return record.end_time;
        if (column == QLatin1String("country"))
            return record.country;
        if (column == QLatin1String("station"))
            return record.station;
        if (column == QLatin1String("notes"))
            return record.notes;
        return record.start_time;
    };
    const bool ascending = m_sortAscending;
    // Stable sorting keeps the earlier order among equal keys: sort by station, then by country,
    // and stations stay ordered within each country. Both directions use a strict comparison, as
    // the algorithm requires, so ties also hold in descending order. Times compare as text, which
    // works for four digits: 0930 comes before 1300.
    std::stable_sort(m_schedules.begin(), m_schedules.end(), [&](const schedule &a, const schedule &b) {
        const QVariant left = key(a);
        const QVariant right = key(b);
        const QPartialOrdering order = QVariant::compare(left, right);
        return ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
    });
}

void SchedulesDataSource::reloadTable() { m_model->reload(); }

// ---- Menu and switches ----

bool SchedulesDataSource::menuWillOpen(int clickedRow) const
{
    if (clickedRow < 0 && m_selectedRows.isEmpty())
        return false;
    return !m_beaconsEnabled;
}

// The clicked row takes precedence over the selection; a click outside the rows, -1, falls back to
// the first selected one.
void SchedulesDataSource::tuneTo(int clickedRow)
{
    const int row = clickedRow >= 0 ? clickedRow : (m_selectedRows.isEmpty() ? -1 : m_selectedRows.first());
    if (row < 0 || m_beaconsEnabled || row >= m_schedules.size())
        return;
    tuneToSchedule(m_schedules.at(row));
}

void SchedulesDataSource::tableViewSelectionDidChange(const QList<int> &rows)
{
    m_selectedRows = rows;
    emit deleteButtonEnabledChanged(deleteButtonEnabled());
}

void SchedulesDataSource::gotoNCDXFUrl()
{
    if (m_services.openUrlWithString)
        m_services.openUrlWithString(QStringLiteral("https://www.ncdxf.org/beacon/"));
}

// Sets the state given by the page's check box. The signal makes the page show it with its own
// signals blocked, so it does not come back here.
void SchedulesDataSource::schedulesChanged(bool on)
{
    m_schedulesEnabled = on;
    emit switchesChanged();
    savePrefs();
}

// Flips the state instead of taking one, and brings the Schedules page forward when switching on.
void SchedulesDataSource::schedulesToggled()
{
    m_schedulesEnabled = !m_schedulesEnabled;
    emit switchesChanged();
    if (m_schedulesEnabled && m_services.setMainTab)
        m_services.setMainTab(schedulesPage);
    savePrefs();
}

void SchedulesDataSource::beaconsChanged(bool on)
{
    m_beaconsEnabled = on;
    // These row numbers belong to the list being left. Kept, a selected daily row 4 would pass for
    // beacon slot 4 as already handled, and the check would not tune to it.
    m_selectedRows.clear();
    emit switchesChanged();
    reloadTable();
    emit deleteButtonEnabledChanged(deleteButtonEnabled());
    savePrefs();
}

void SchedulesDataSource::beaconBandChanged(int index)
{
    if (index < 0 || index >= ScheduleFiles::beaconBandTitles().size())
        return;
    m_beaconBand = index;
    loadBeaconSchedules(index);
    // In beacon mode an old selection could match the active slot and hold back tuning on the new
    // band. In schedule mode it refers to daily rows, which the band does not affect.
    if (m_beaconsEnabled)
        m_selectedRows.clear();
    reloadTable();
    savePrefs();
}

QColor SchedulesDataSource::textColor(const schedule &record) const
{
    const QColor standard = m_services.defaultTableTextColor ? m_services.defaultTableTextColor() : QColor(Qt::black);
    if (m_beaconsEnabled || record.userModified)
        return standard;
    return QColor(Qt::gray);
}
