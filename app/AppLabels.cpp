/*
 * Puts the labels panel on its main window page and answers the label code's requests from the
 * controller, the log and the log window. lockDatabase takes the log's busy token and keeps it
 * under a mutex until unlockDatabase hands it back, so the two calls belong in pairs. The log and
 * its table are looked up anew on each call, and a missing one gives a plain failure or an empty
 * list.
 */
#include "app/AppLabels.h"

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/ControllerSet.h"
#include "app/MainTabs.h"
#include "awards/qsl/LabelsDataSource.h"
#include "awards/qsl/LabelsPanel.h"
#include "log/store/QSODataSource.h"
#include "log/window/LogTablePanel.h"
#include "log/window/NullLogWindowControl.h"
#include "platform/DispatchQueue.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QVBoxLayout>

// m_preferences is declared before m_dataSource in the class, so it is already built when the data
// source receives it.
AppLabels::AppLabels(AppController &app)
    : m_app(app), m_dataSource(std::make_unique<LabelsDataSource>(*this, m_preferences))
{
}

AppLabels::~AppLabels() = default;

void AppLabels::addToMainTabs(MainTabs &tabs)
{
    QWidget *page = tabs.pageContentView(MainTabs::LabelsPage);
    if (!page)
        return;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The page is the panel's Qt parent and deletes it; m_panel is only a borrowed pointer, null
    // until this runs.
    m_panel = new LabelsPanel(*m_dataSource, page);
    page->layout()->addWidget(m_panel);
}

void AppLabels::reloadLabelsData() { m_dataSource->reloadLabelsData(); }

QSOList AppLabels::selectedLogQSOs() const
{
    AppLogCommands *commands = m_app.logCommands();
    LogTablePanel *table = commands ? commands->table() : nullptr;
    return table ? table->selectedQSOs() : QSOList();
}

bool AppLabels::lockDatabase()
{
    QSODataSource *log = m_app.qsoDataSource();
    if (!log)
        return false;
    LogBusyToken token = log->lockDatabase();
    if (!token)
        return false;
    std::lock_guard lock(m_tokenMutex);
    m_token = token;
    return true;
}

void AppLabels::unlockDatabase()
{
    LogBusyToken token;
    {
        // The token is taken out under the mutex but handed back after the mutex is released. The
        // swap leaves an empty token behind, so a second unlock does nothing.
        std::lock_guard lock(m_tokenMutex);
        std::swap(token, m_token);
    }
    if (QSODataSource *log = m_app.qsoDataSource(); log && token)
        log->unlockDatabase(token);
}

bool AppLabels::checkForCancelAlert(const QString &message) { return m_app.checkForCancelAlert(message); }

void AppLabels::tagQSLSentReceived(int field, const QString &stamp)
{
    orNull<NullLogWindowControl>(m_app.controllers().logWindow).tagQSLSentReceived(field, stamp);
}

QString AppLabels::qslPath() const
{
    const QString folder = m_app.dataPath() + QStringLiteral("/QSL");
    QDir().mkpath(folder);
    return folder;
}

void AppLabels::beep() { QApplication::beep(); }

void AppLabels::showCriticalAlert(const QString &message, const QString &informativeText)
{
    QMessageBox box(QMessageBox::Critical, message, message, QMessageBox::Ok, m_panel ? m_panel->window() : nullptr);
    box.setInformativeText(informativeText);
    box.exec();
}
