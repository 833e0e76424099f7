/*
 * Answers the log's questions about the station, folders, shutdown and continent status by passing
 * them to the delegate, and carries the log's change notices back to it. attach() has to run
 * before startQSODataSource(), or changes signalled during the opening are missed. The opening
 * itself goes through the log window's driver, with the folder from logPath(). Reference code can
 * also take a copy of the whole log here, after asking whether it is open or busy.
 */
#include "app/AppLogHost.h"

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/PreferencesController.h"
#include "core/widgets/DesktopQueries.h"
#include "log/store/QSODataSource.h"
#include "log/window/LogWindowDriver.h"
#include "records/SpotWorkedStatus.h"

#include <QApplication>

AppLogHost::AppLogHost(AppController &app)
    : m_app(app)
{
}

AppLogHost::~AppLogHost() = default;

void AppLogHost::attach(QSODataSource &log)
{
    // m_listening is the context object, so destroying the host ends the connection and the
    // captured this is not used afterwards. A second attach() would add a second connection and
    // report each change twice.
    QObject::connect(&log, &QSODataSource::changed, &m_listening,
                     [this](const QString &reason) { m_app.databaseChanged(reason); });
}

void AppLogHost::startQSODataSource(bool openSynchronously)
{
    // Without log commands there is no driver, and the log stays unopened without any notice.
    if (AppLogCommands *commands = m_app.logCommands())
        commands->logWindowDriver().startQSODataSource(openSynchronously, logPath());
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

bool AppLogHost::alternateKeyHeld() const
{
    return DesktopQueries::alternateKeyHeld();
}

QString AppLogHost::logPath() const
{
    // The log store appends "/<name>" itself.
    QString path = m_app.paths().logPath;
    // Stopping at size 1 keeps the root folder: "/logs//" becomes "/logs", but "/" stays "/".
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

quint32 AppLogHost::fastContinentStatus(const SpotWorkedStatus &spot) const
{
    return m_app.fastContinentStatus(spot);
}

bool AppLogHost::dataBaseOpen() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    // A log that does not exist yet counts as closed, and in dataBaseBusy() as not busy.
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
    // No records and an empty list both come back as an empty snapshot, so the caller cannot tell
    // them apart.
    if (!records)
        return snapshot;
    snapshot.reserve(records->size());
    for (const QSORecord &record : *records)
        snapshot.append(record);
    return snapshot;
}
