/*
 * Joins the award tables to the rest of the program. The constructor makes the awards controller
 * with this object as its host, wraps five tables in sources and puts these into the shared
 * recalculation; detach takes them out again and has to run while the recalculation still exists.
 * addToMainTabs places a panel for each of the same tables. What the tables ask comes back through
 * the host methods, which largely pass on to the application controller and return false or do
 * nothing where the log, a panel or a window is absent.
 */
#include "app/AppAwards.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/DetachedWindows.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "app/Waking.h"
#include "awards/AwardsController.h"
#include "awards/AwardsCQZONEDataSource.h"
#include "awards/AwardsDXCCDataSource.h"
#include "awards/AwardsIotaDataSource.h"
#include "awards/AwardsStateDataSource.h"
#include "awards/AwardsVUCCDataSource.h"
#include "awards/AwardsRecalculation.h"
#include "awards/DxccAwardPanel.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "log/window/NullLogWindowControl.h"
#include "maps/NullMapsControl.h"
#include "platform/DispatchQueue.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// An award table as the recalculation's source for its award while its
// controller is the controller set's award tables; a controller handed in
// in its place (a test's fake) answers alone, and this source then counts
// as idle.
class AppAwards::TableSource : public AwardSource
{
public:
    // The three references are kept, not owned: the application, the awards controller and the
    // table must outlive this source.
    TableSource(AppController &app, AwardsController &controller, AwardSource &table)
        : m_app(app)
        , m_controller(controller)
        , m_table(table)
    {
    }
    bool idle() const override { return !current() || m_table.idle(); }
    // The check is made at each call, so exchanging the controller in the set takes effect at
    // once, without new sources being registered.
    void fillInStats() override
    {
        if (current())
            m_table.fillInStats();
    }
    void reloadData() override
    {
        if (current())
            m_table.reloadData();
    }

private:
    // Compares addresses: another controller in the set makes this false even if it holds the same
    // data.
    bool current() const { return m_app.controllers().awards == &m_controller; }

    AppController &m_app;
    AwardsController &m_controller;
    AwardSource &m_table;
};

// Members are built in their declared order, so m_controller exists before the sources take tables
// from it; on destruction the sources go first for the same reason. The controller gets this host
// while the sources are still null.
AppAwards::AppAwards(AppController &app)
    : m_app(app)
    , m_controller(std::make_unique<AwardsController>(*this))
    , m_dxccSource(std::make_unique<TableSource>(app, *m_controller, *m_controller->dxccSource()))
    , m_stateSource(std::make_unique<TableSource>(app, *m_controller, m_controller->state()))
    , m_cqZoneSource(std::make_unique<TableSource>(app, *m_controller, m_controller->cqZone()))
    , m_iotaSource(std::make_unique<TableSource>(app, *m_controller, m_controller->iota()))
    , m_vuccSource(std::make_unique<TableSource>(app, *m_controller, m_controller->vucc()))
{
    // The set is read, changed in five places and written back whole, so that anything else it
    // holds stays as it was.
    AwardSources sources = m_app.awardsRecalculation().sources();
    sources.dxcc = m_dxccSource.get();
    sources.state = m_stateSource.get();
    sources.cqZone = m_cqZoneSource.get();
    sources.iota = m_iotaSource.get();
    sources.vucc = m_vuccSource.get();
    m_app.awardsRecalculation().setSources(sources);
}

// Defined here, where AwardsController and TableSource are complete types, as unique_ptr needs
// them to be for deleting.
AppAwards::~AppAwards() = default;

void AppAwards::detach()
{
    AwardsRecalculation &recalculation = m_app.awardsRecalculation();
    AwardSources sources = recalculation.sources();
    // The DXCC entry stands for all five. If it is not this object's source, because others were
    // set or detach has already run, nothing is waited for or cleared.
    if (sources.dxcc != m_dxccSource.get())
        return;
    // A run under way still counts into the award tables.
    recalculation.waitUntilFinished(60000);
    // Cleared after the wait, so that the recalculation keeps no pointer to sources that are about
    // to be destroyed with this object.
    sources.dxcc = nullptr;
    sources.state = nullptr;
    sources.cqZone = nullptr;
    sources.iota = nullptr;
    sources.vucc = nullptr;
    recalculation.setSources(sources);
}

void AppAwards::addToMainTabs(MainTabs &tabs)
{
    addPanel(tabs, MainTabs::DXCCAward, new DxccAwardPanel(m_controller->dxcc()));
    addPanel(tabs, MainTabs::WASAward, new AwardTablePanel(m_controller->state()));
    addPanel(tabs, MainTabs::CQZonesAward, new AwardTablePanel(m_controller->cqZone()));
    addPanel(tabs, MainTabs::IOTAAward, new AwardTablePanel(m_controller->iota()));
    addPanel(tabs, MainTabs::VUCCAward, new AwardTablePanel(m_controller->vucc()));
}

// Takes over the panel: it ends up either as a child of the page or deleted here, so the caller
// must not use it afterwards.
void AppAwards::addPanel(MainTabs &tabs, int awardsPage, AwardTablePanel *panel)
{
    // QTabWidget::widget returns null for an index out of range, so a missing tab is handled like
    // a missing tab view.
    QWidget *page = tabs.awardsTabView() ? tabs.awardsTabView()->widget(awardsPage) : nullptr;
    if (!page) {
        delete panel;
        return;
    }
    // A page can have just one layout; one that is already there is reused and the panel is added
    // below its contents.
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->setParent(page);
    page->layout()->addWidget(panel);
    // Registered under the page index once the panel is in place. The handler holds a bare
    // pointer, so it must not be called after the page has deleted the panel.
    m_controller->setFindHandler(awardsPage, [panel] { panel->findAction(); });
}

bool AppAwards::dataBaseBusy() const
{
    // Without a log the answer is not busy, and dataBaseOpen answers not open. A caller that wants
    // to read the log therefore has to ask both.
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->dataBaseBusy();
}

bool AppAwards::dataBaseOpen() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->dataBaseOpen();
}

bool AppAwards::shuttingDown() const { return m_app.shuttingDown(); }
std::optional<QSOList> AppAwards::getFullLogSnapShot() const { return m_app.getFullLogSnapShot(); }
bool AppAwards::checkAwardGains() const { return m_app.checkAwardGains(); }

bool AppAwards::useFuzzyModes() const
{
    const QSODataSource *log = m_app.qsoDataSource();
    return log && log->useFuzzyModes();
}

QString AppAwards::dataPath() const { return m_app.dataPath(); }
QString AppAwards::shippedDataFilesPath() const { return m_app.shippedDataFilesPath(); }
QString AppAwards::getDXCCPrefixList(int dxcc) const { return m_app.getDXCCPrefixList(dxcc); }
double AppAwards::stationLatitude() const { return m_app.stationLatitude(); }
double AppAwards::stationLongitude() const { return m_app.stationLongitude(); }

void AppAwards::shippedListInUse(const QString &fileName, const QString &reason)
{
    m_app.shippedListInUse(fileName, reason);
}

// Said once on the status line's data-file place, which the changing status
// text does not overwrite; the loading thread hands it to the main queue.
void AppAwards::listProblem(const QString &text)
{
    // The text is copied into the task and the application is held by a QPointer, which turns null
    // when the object is destroyed. A task that runs after that, or before there is a main window,
    // drops the notice.
    DispatchQueue::main()->async([app = QPointer<AppController>(&m_app), text] {
        if (app && app->mainWindow())
            app->mainWindow()->addDataFileNotice(text);
    });
}

NamedLock *AppAwards::vuccLock() const
{
    // Null until the locks are made, so a caller has to test the pointer before locking.
    return m_app.waking().locksMade() ? &m_app.vuccLock() : nullptr;
}

void AppAwards::showNotificationWithTitle(const QString &title, const QString &text)
{
    m_app.showNotificationWithTitle(title, text);
}

QColor AppAwards::confirmedColor() const { return m_app.confirmedColor(); }
QColor AppAwards::unConfirmedColor() const { return m_app.unConfirmedColor(); }
QColor AppAwards::defaultTableTextColor() const { return m_app.defaultTableTextColor(); }

// The entity list's own flag first (its emoji or text), then the program's
// flag pictures; the pictures alone where no colour emoji font would draw
// the emoji.
QImage AppAwards::flagImage(const QString &country, const QString &callSign)
{
    // The call sign plays no part in this first lookup; it matters in the fallback, where country
    // and call go together.
    const QImage own =
        AwardsDXCCDataSource::emojiFlagsDrawable() ? m_controller->dxcc().flagForISO(country) : QImage();
    return own.isNull() ? m_app.flagImage(country, callSign) : own;
}

// With no log window in the controller set, the null object takes the call, so no test is needed
// here.
void AppAwards::deselectAllQSOs() { orNull<NullLogWindowControl>(m_app.controllers().logWindow).deselectAllQSOs(); }
void AppAwards::selectConfirmedCallsInLog(const QSet<QString> &calls) { m_app.selectConfirmedCallsInLog(calls); }
void AppAwards::setMainTab(int index) { m_app.setMainTab(index); }

void AppAwards::loadDXCCPopupFromArray(const QStringList &names)
{
    // The lookup controller is tested separately, because an entry panel can be there without one.
    // The names are dropped if either is missing.
    if (AppEntryPanel *entry = m_app.entryPanel(); entry && entry->lookupController())
        entry->lookupController()->loadDXCCPopupFromArray(names);
}

// The worked squares the 2D map outlines changed.
void AppAwards::redrawMap() { orNull<NullMapsControl>(m_app.controllers().maps).setNeedsDisplay(MainTabs::TwoDMap); }

void AppAwards::setAwardSummary(int award, const QString &text)
{
    // The summaries beside the log, in the log panel's order of its fields.
    static const int fieldOfAward[] = {0, 2, 3, 1, 4};
    // Keeps the index inside the five entries of fieldOfAward. Award 3, for example, reads entry
    // 3, which is 1, and so goes to the second name of the log panel's list; award 1 goes to the
    // third.
    if (award < 0 || award > 4)
        return;
    QWidget *log = m_app.mainTabs().panelView(MainTabs::LogPage);
    if (!log)
        return;
    const char *name = DetachedWindows::logAwardFieldNames()[fieldOfAward[award]];
    // The field may be a label or a line edit, so both types are searched by object name. If
    // neither is found the text is dropped.
    if (auto *label = log->findChild<QLabel *>(QLatin1String(name)))
        label->setText(text);
    else if (auto *field = log->findChild<QLineEdit *>(QLatin1String(name)))
        field->setText(text);
}
