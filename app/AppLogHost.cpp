#include "app/AppLogHost.h"

#include "app/AppController.h"
#include "app/AppSettings.h"
#include "app/AppLogCommands.h"
#include "log/commands/LogMenuController.h"
#include "log/window/LogSearchFields.h"
#include "log/window/LogTablePanel.h"
#include "log/commands/RecentDocuments.h"
#include "log/window/LogWindowDriver.h"
#include "app/PreferencesController.h"
#include "core/widgets/DesktopQueries.h"
#include "log/store/QSODataSource.h"
#include "records/SpotWorkedStatus.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>

AppLogHost::AppLogHost(AppController &app)
    : m_app(app)
{
}

AppLogHost::~AppLogHost() = default;

void AppLogHost::attach(QSODataSource &log)
{
    m_logWindow = std::make_unique<LogWindowDriver>(log, *this, m_app.settings().log);
    QObject::connect(&log, &QSODataSource::changed, m_logWindow.get(),
                     [this](const QString &reason) { m_app.databaseChanged(reason); });
}

void AppLogHost::startQSODataSource(bool openSynchronously)
{
    m_logWindow->startQSODataSource(openSynchronously, logPath());
}

void AppLogHost::showNotificationWithTitle(const QString &title, const QString &text)
{
    m_app.showNotificationWithTitle(title, text);
}

QString AppLogHost::notePath() const
{
    return m_app.paths().notePath;
}

QString AppLogHost::stationGridSquare() const
{
    return m_app.preferences()->station().gridSquare;
}

double AppLogHost::stationLatitude() const
{
    return m_app.preferences()->station().latitude;
}

double AppLogHost::stationLongitude() const
{
    return m_app.preferences()->station().longitude;
}

QList<QSOSortDescriptor> AppLogHost::logTableSortDescriptors() const
{
    std::lock_guard lock(m_mutex);
    return m_sortDescriptors;
}

void AppLogHost::setLogTableSortDescriptors(const QList<QSOSortDescriptor> &descriptors)
{
    std::lock_guard lock(m_mutex);
    m_sortDescriptors = descriptors;
}

void AppLogHost::setLogStatusText(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        m_logStatusText = text;
    }
    if (AppLogCommands *commands = m_app.logCommands())
        commands->table()->setLogStatusText(text);
}

void AppLogHost::reloadLogTable()
{
    if (AppLogCommands *commands = m_app.logCommands())
        commands->table()->reloadLogTable();
}

void AppLogHost::showLogBusyIndicator(bool on)
{
    if (AppLogCommands *commands = m_app.logCommands())
        commands->menu().showLogBusyIndicator(on);
}

void AppLogHost::noteRecentDocument(const QString &path)
{
    RecentDocuments(m_app.settings().log.recentDocuments).noteRecentDocument(path);
}

QString AppLogHost::chooseLogFileToOpen()
{
    AppLogCommands *commands = m_app.logCommands();
    if (!commands)
        return QString();
    const QString open = m_app.qsoDataSource() ? m_app.qsoDataSource()->dbname() : QString();
    return commands->panels().chooseLogFileToOpen(open.isEmpty() ? logPath() : QFileInfo(open).absolutePath());
}

bool AppLogHost::alternateKeyHeld() const
{
    return DesktopQueries::alternateKeyHeld();
}

void AppLogHost::setUniqueCallsText(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        m_uniqueCallsText = text;
    }
    if (AppLogCommands *commands = m_app.logCommands())
        commands->table()->setUniqueCallsText(text);
}

QString AppLogHost::logStatusText() const
{
    std::lock_guard lock(m_mutex);
    return m_logStatusText;
}

QString AppLogHost::logPath() const
{
    // The log store appends "/<name>" itself.
    QString path = m_app.paths().logPath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool AppLogHost::shuttingDown() const
{
    return m_app.shuttingDown();
}

void AppLogHost::beep()
{
    QApplication::beep();
}

bool AppLogHost::setLogTableFont(const QString &name, double size)
{
    if (!QFontDatabase::hasFamily(name))
        return false;
    if (AppLogCommands *commands = m_app.logCommands()) {
        QFont font(name);
        font.setPointSizeF(size > 0 ? size : 14.0);
        commands->table()->setLogFont(font);
    }
    return true;
}

LogWindowHost::Font AppLogHost::setDefaultLogTableFont()
{
    if (AppLogCommands *commands = m_app.logCommands())
        commands->table()->setLogFont(AppController::myHelvetica(14));
    return Font{QStringLiteral("Helvetica"), 14.0};
}

void AppLogHost::applyLogTableColumnPreferences()
{
    if (AppLogCommands *commands = m_app.logCommands())
        commands->table()->readColumnPrefs();
}

qsizetype AppLogHost::selectUnconfirmedCallInTable(const QString &call)
{
    AppLogCommands *commands = m_app.logCommands();
    return commands ? commands->table()->selectUnconfirmedCallInTable(call) : -1;
}

void AppLogHost::addRowToLogTableSelection(qsizetype row)
{
    if (AppLogCommands *commands = m_app.logCommands())
        commands->table()->addRowToSelection(row);
}

quint32 AppLogHost::fastContinentStatus(const SpotWorkedStatus &spot) const
{
    return m_app.fastContinentStatus(spot);
}

bool AppLogHost::dataBaseOpen() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->dataBaseOpen();
}

bool AppLogHost::dataBaseBusy() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->dataBaseBusy();
}

LogSnapshotSource::Snapshot AppLogHost::getFullLogSnapShot()
{
    // The delegate's snapshot: nothing for an empty log, else it waits up to
    // 5 s for a closed or busy log.
    Snapshot snapshot;
    const std::optional<QSOList> records = m_app.getFullLogSnapShot();
    if (!records)
        return snapshot;
    snapshot.reserve(records->size());
    for (const QSORecord &record : *records)
        snapshot.append(record);
    return snapshot;
}

// ---- The log window's search ----

namespace {
LogTablePanel *tableOf(AppController &app)
{
    AppLogCommands *commands = app.logCommands();
    return commands ? commands->table() : nullptr;
}
} // namespace

void AppLogHost::cancelAnySearch()
{
    if (LogTablePanel *table = tableOf(m_app))
        table->cancelAnySearch();
}

void AppLogHost::setFuzzyModeSwitch(bool on)
{
    if (LogTablePanel *table = tableOf(m_app))
        table->searchFields()->setFuzzyModeSwitch(on);
}

void AppLogHost::createDateRangeWindow()
{
    if (LogTablePanel *table = tableOf(m_app))
        table->createDateRangeWindow(false);
}

void AppLogHost::closeDateRangeWindow()
{
    if (LogTablePanel *table = tableOf(m_app))
        table->closeDateRangeWindow();
}

void AppLogHost::setSearchCallCategory(int category)
{
    if (LogTablePanel *table = tableOf(m_app))
        table->searchFields()->setSearchCallCategory(category);
}

void AppLogHost::setExactCallSearch(bool exact)
{
    if (LogTablePanel *table = tableOf(m_app))
        table->searchFields()->setExactCallSearch(exact);
}

void AppLogHost::setCallSearchText(const QString &text)
{
    if (LogTablePanel *table = tableOf(m_app))
        table->searchFields()->callSearchField()->setText(text);
}

void AppLogHost::setCallSearchPlaceholder(const QString &text)
{
    if (LogTablePanel *table = tableOf(m_app))
        table->searchFields()->callSearchField()->setPlaceholderText(text);
}

void AppLogHost::findCallInLog()
{
    if (LogTablePanel *table = tableOf(m_app))
        table->findCallInLog();
}
