/*
 * Joins the log store to the log window: what the store signals is passed on to the window, and
 * start-up and menu commands become calls on the two. The connections are made in the constructor,
 * so the signals of the first open in startQSODataSource already reach the window. Sort keys pass
 * through setLogTableSortDescriptors, which gives the window and the store the same order. The
 * search commands fill in the window's fields first and then start the search, which reads them
 * from there.
 */
#include "log/window/LogWindowDriver.h"

#include "log/window/LogSettings.h"
#include "core/ThreadChecks.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"

LogWindowDriver::LogWindowDriver(QSODataSource &log, LogWindowHost &window, LogSettings &settings)
    : m_log(log)
    , m_window(window)
    , m_settings(settings)
{
    // Takes over the keys the window already holds; a LogWindow that was given none answers with
    // an empty list, which leaves the store with an empty order.
    setLogTableSortDescriptors(m_window.logTableSortDescriptors());
    listenToTheLog();
}

void LogWindowDriver::listenToTheLog()
{
    // The running search is cancelled as the open begins, since its finds belong to the log being
    // left.
    connect(&m_log, &QSODataSource::opening, this, [this](const QString &path) {
        m_window.cancelAnySearch();
        // The log that opens is the one the next start opens, whoever asked
        // for it; a log too busy to open another remembers its own.
        m_settings.logPath.set(path);
    });
    connect(&m_log, &QSODataSource::opened, this, [this](const QString &path) { m_window.noteRecentDocument(path); });
    connect(&m_log, &QSODataSource::recordsChanged, this, [this] { m_window.reloadLogTable(); });
    connect(&m_log, &QSODataSource::statusChanged, this, [this](const QString &text) { m_window.setLogStatusText(text); });
    connect(&m_log, &QSODataSource::uniqueCallsChanged, this,
            [this](const QString &text) { m_window.setUniqueCallsText(text); });
    connect(&m_log, &QSODataSource::busyChanged, this, [this](bool busy) { m_window.showLogBusyIndicator(busy); });
    connect(&m_log, &QSODataSource::closedForGood, this, [this] { m_window.closeDateRangeWindow(); });
}

void LogWindowDriver::startQSODataSource(bool openSynchronously, const QString &logFolder)
{
    threadCheckWarning();
    // The store gets its settings before the open, so they are in place when the log is read.
    m_log.setUpdateConfirmedQSOLocationData(m_settings.updateConfirmedQSOLocation.value());
    const bool fuzzy = m_settings.fuzzyModes.value();
    m_window.setFuzzyModeSwitch(fuzzy);
    m_log.setUseFuzzyModes(fuzzy);

    const QString path = m_log.startLogPath(m_settings.logPath.value(), logFolder);
    // The path is not saved here: the handler of the opening signal does that for both ways of
    // opening.
    if (openSynchronously)
        m_log.openDBSync(path);
    else
        m_log.openDB(path);

    // With a kept order, the keys set in the constructor stay in force.
    if (m_settings.persistQSOOrder.value()) {
        debugLog(QStringLiteral("startQSODataSource:persist_qso_order"));
    } else {
        debugLog(QStringLiteral("startQSODataSource:sort qsos by qso_start"));
        setLogTableSortDescriptors({QSOSortDescriptor(QStringLiteral("qso_start"), false)});
    }
    setUpTableFont();
    m_window.applyLogTableColumnPreferences();
    m_window.createDateRangeWindow();
}

void LogWindowDriver::setUpTableFont()
{
    Preferences preferences;
    const QString fontName = preferences.stringValue(QStringLiteral("log_font_name"));
    // A name saved without a size counts as no saved font.
    const bool fontKnown = !fontName.isEmpty() && preferences.contains(QStringLiteral("log_font_size"));
    const double fontSize = preferences.doubleValue(QStringLiteral("log_font_size"), 0.0);
    // The default is used but not saved, so the preferences stay without a font of their own.
    if (!fontKnown) {
        m_window.setDefaultLogTableFont();
    } else if (!m_window.setLogTableFont(fontName, fontSize)) {
        debugLog(QStringLiteral("startQSODataSource:font: %1 size: %2 not found").arg(fontName).arg(fontSize, 0, 'f', 6));
        // The replacement overwrites the missing font, so the next start asks for it instead.
        // LogWindow answers Helvetica at 14.0, which is stored as the whole number 14.
        const LogWindowHost::Font replacement = m_window.setDefaultLogTableFont();
        preferences.setString(QStringLiteral("log_font_name"), replacement.name);
        preferences.setInt(QStringLiteral("log_font_size"), qRound(replacement.size));
    }
}

void LogWindowDriver::openDBFile()
{
    threadCheckWarning();
    if (!m_log.dbAvailableWithAlert())
        return;
    const QString path = m_window.chooseLogFileToOpen();
    if (path.isEmpty())
        return;
    // The open log is closed only after a file has been picked, so cancelling the choice leaves it
    // as it was.
    m_log.closeDB();
    m_log.openDB(path);
}

void LogWindowDriver::setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors)
{
    // Both sides are told together; setting the order on one alone would let the window's keys and
    // the store's lists drift apart. An empty list of keys becomes an empty order, not a
    // comparison without keys.
    m_window.setLogTableSortDescriptors(descriptors);
    m_log.setRecordOrder(descriptors.isEmpty() ? QSODataSource::RecordOrder()
                                               : QSODataSource::RecordOrder(QSOSortDescriptor::lessThan(descriptors)));
}

void LogWindowDriver::sortLogByTime()
{
    threadCheckWarning();
    setLogTableSortDescriptors({QSOSortDescriptor(QStringLiteral("qso_start"), false)});
    // LogWindow merely stores the keys it is given, so the table has to be reloaded separately.
    m_window.reloadLogTable();
}

void LogWindowDriver::selectConfirmedCallsInLog(const QSet<QString> &calls)
{
    threadCheckWarning();
    if (calls.isEmpty()) {
        m_window.beep();
        return;
    }
    // Each call adds at most one row to the selection, and the set hands the calls over in no
    // particular order.
    for (const QString &call : calls)
        markConfirmedCallSelected(call);
}

void LogWindowDriver::markConfirmedCallSelected(const QString &call)
{
    threadCheckWarning();
    const qsizetype row = m_window.selectUnconfirmedCallInTable(call);
    // A negative row means no row was found for the call, and the selection stays as it is.
    if (row >= 0)
        m_window.addRowToLogTableSelection(row);
}

void LogWindowDriver::showPreviousContacts(const QString &call)
{
    threadCheckWarning();
    m_window.setSearchCallCategory(1);
    m_window.setExactCallSearch(true);
    m_window.setCallSearchText(call);
    m_window.setCallSearchPlaceholder(QStringLiteral("Call Sign"));
    m_window.findCallInLog();
    m_window.setExactCallSearch(false);
}

void LogWindowDriver::dxccProfile(int dxcc)
{
    threadCheckWarning();
    m_window.setSearchCallCategory(5);
    // The number goes into the call field as decimal text, so 291 becomes "291"; the category set
    // above tells the search how to read it.
    m_window.setCallSearchText(QString::number(dxcc));
    m_window.findCallInLog();
}
