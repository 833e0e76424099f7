#include "log/window/LogWindow.h"

#include "log/window/LogSearchFields.h"
#include "log/window/LogTablePanel.h"

#include <QFontDatabase>
#include <QLineEdit>

LogWindow::LogWindow(LogTablePanel &table, Services services)
    : m_table(table)
    , m_services(std::move(services))
{
}

// ---- The driver's side: table, status line, fonts and search field ----

// The keys the log store's lists follow, as the driver last set them. The
// table sorts its shown list by its own header clicks, so these are kept
// here rather than handed to it.
QList<QSOSortDescriptor> LogWindow::logTableSortDescriptors() const
{
    std::lock_guard lock(m_mutex);
    return m_sortDescriptors;
}

void LogWindow::setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors)
{
    std::lock_guard lock(m_mutex);
    m_sortDescriptors = descriptors;
}

void LogWindow::reloadLogTable() { m_table.reloadLogTable(); }

void LogWindow::setLogStatusText(const QString &text) { m_table.setLogStatusText(text); }

void LogWindow::setUniqueCallsText(const QString &text) { m_table.setUniqueCallsText(text); }

void LogWindow::showLogBusyIndicator(bool on)
{
    if (m_services.showLogBusyIndicator)
        m_services.showLogBusyIndicator(on);
}

void LogWindow::cancelAnySearch() { m_table.cancelAnySearch(); }

void LogWindow::noteRecentDocument(const QString &path)
{
    if (m_services.noteRecentDocument)
        m_services.noteRecentDocument(path);
}

void LogWindow::beep()
{
    if (m_services.beep)
        m_services.beep();
}

void LogWindow::setFuzzyModeSwitch(bool on) { m_table.searchFields()->setFuzzyModeSwitch(on); }

bool LogWindow::setLogTableFont(const QString &name, double size)
{
    if (!QFontDatabase::hasFamily(name))
        return false;
    QFont font(name);
    font.setPointSizeF(size > 0 ? size : 14.0);
    m_table.setLogFont(font);
    return true;
}

// The driver saves the name and size answered here, whatever font the
// system gave the table for it.
LogWindowHost::Font LogWindow::setDefaultLogTableFont()
{
    if (m_services.defaultTableFont)
        m_table.setLogFont(m_services.defaultTableFont());
    return Font{QStringLiteral("Helvetica"), 14.0};
}

void LogWindow::applyLogTableColumnPreferences() { m_table.readColumnPrefs(); }

// Made hidden at start: its search category shows it.
void LogWindow::createDateRangeWindow() { m_table.createDateRangeWindow(false); }

void LogWindow::closeDateRangeWindow() { m_table.closeDateRangeWindow(); }

QString LogWindow::chooseLogFileToOpen()
{
    return m_services.chooseLogFileToOpen ? m_services.chooseLogFileToOpen() : QString();
}

qsizetype LogWindow::selectUnconfirmedCallInTable(const QString &call)
{
    return m_table.selectUnconfirmedCallInTable(call);
}

void LogWindow::addRowToLogTableSelection(qsizetype row) { m_table.addRowToSelection(row); }

void LogWindow::setSearchCallCategory(int category) { m_table.searchFields()->setSearchCallCategory(category); }

void LogWindow::setExactCallSearch(bool exact) { m_table.searchFields()->setExactCallSearch(exact); }

void LogWindow::setCallSearchText(const QString &text) { m_table.searchFields()->callSearchField()->setText(text); }

void LogWindow::setCallSearchPlaceholder(const QString &text)
{
    m_table.searchFields()->callSearchField()->setPlaceholderText(text);
}

void LogWindow::findCallInLog() { m_table.findCallInLog(); }

// ---- The delegate's side: start-up, detaching and the selection ----

void LogWindow::upgradeWarning()
{
    if (m_services.upgradeWarning)
        m_services.upgradeWarning();
}

// The detach command moves the tab's panel into its window and back; the
// table has no mode of its own to enter, and no report source to start.
void LogWindow::handleDetachedLog(bool) {}

void LogWindow::startReportDataSource()
{
    if (m_services.startReportDataSource)
        m_services.startReportDataSource();
}

// The main tabs bring the log page forward and focus the table when it is
// chosen, so the start leaves the page choice to them.
bool LogWindow::logPanelActive() const { return false; }

void LogWindow::logSelectedPanel() {}

bool LogWindow::detachedLogActive() const
{
    return m_services.detachedLogActive && m_services.detachedLogActive();
}

QSOList LogWindow::selectedQSOs() const { return m_table.selectedQSOs(); }

void LogWindow::deSelectQSOinTable(const QSORecord &qso) { m_table.deSelectQSOinTable(qso); }

void LogWindow::deselectAllQSOs() { m_table.deselectAllQSOs(); }

void LogWindow::tagQSLSentReceived(int kind, const QString &stamp)
{
    if (m_services.tagQSLSentReceived)
        m_services.tagQSLSentReceived(kind, stamp);
}
