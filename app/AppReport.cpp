/*
 * Supplies the report window with contacts, colours, fonts and sound, and opens it from a menu.
 * The data source is built with this object as its host and calls back here; each answer is
 * fetched from AppController or the log at that moment.
 */
#include "app/AppReport.h"

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "awards/report/ReportDataSource.h"
#include "log/store/QSODataSource.h"
#include "log/window/LogTablePanel.h"

#include <QAction>
#include <QMenu>

AppReport::AppReport(AppController &app)
    : m_app(app), m_dataSource(std::make_unique<ReportDataSource>(*this, m_preferences))
{
}

AppReport::~AppReport() = default;

void AppReport::addMenuItem(QMenu *logMenu)
{
    if (!logMenu)
        return;
    m_menuItem = logMenu->addAction(QStringLiteral("Report of Selected QSOs..."));
    m_menuItem->setObjectName(QStringLiteral("reportRequestedMenuItem"));
    // The connection ends with logMenu, but the lambda captures this object, which must live as
    // long as the action can fire.
    QObject::connect(m_menuItem, &QAction::triggered, logMenu, [this] { m_dataSource->reportRequested(); });
}

QSOList AppReport::selectedLogQSOs() const
{
    AppLogCommands *commands = m_app.logCommands();
    LogTablePanel *table = commands ? commands->table() : nullptr;
    // Until the log table exists, the selection counts as empty.
    return table ? table->selectedQSOs() : QSOList();
}

QSOList AppReport::shownLogQSOs() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log ? *log->shownLogSnapshot() : QSOList();
}

bool AppReport::kmDistance() const { return m_app.kmDistance(); }
QColor AppReport::confirmedColor() const { return m_app.confirmedColor(); }
QColor AppReport::unConfirmedColor() const { return m_app.unConfirmedColor(); }
QColor AppReport::defaultTableTextColor() const { return m_app.defaultTableTextColor(); }
QFont AppReport::standardFont(int pointSize) const { return AppController::myHelvetica(pointSize); }
void AppReport::playDingWhenSoundsOn() { m_app.playDingSound(); }
