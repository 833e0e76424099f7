/*
 * Connects the spot history to the rest of the program. The constructor makes the settings and the
 * data source, and addToMainTabs later puts the window on the History page, so until then there is
 * a controller but no window. Both the data source and the window call back through this object,
 * which passes their questions to the AppController and tolerates a missing progress panel or main
 * window.
 */
#include "app/AppSpotHistory.h"

#include "app/AppController.h"
#include "app/MainTabs.h"
#include "app/MainWindow.h"
#include "pictures/PictureWindows.h"
#include "pictures/QSL_WindowController.h"
#include "spots/views/HistoryDataSource.h"
#include "spots/views/SpotHistorySettings.h"
#include "spots/views/SpotHistoryWindow.h"
#include "updates/UpdateProgress.h"

#include <QVBoxLayout>

AppSpotHistory::AppSpotHistory(AppController &app)
    : m_app(app)
    , m_settings(std::make_unique<SpotHistorySettings>())
    , m_controller(std::make_unique<HistoryDataSource>(*this, *m_settings))
{
}

// Deleted in the body because the members go only afterwards, and the window was given a reference
// to the controller. If the page has already taken the window with it, the QPointer is null and
// the delete does nothing.
AppSpotHistory::~AppSpotHistory()
{
    // The window lives on in the main window a little longer.
    delete m_window.data();
}

// Meant to be called once, since m_window tracks a single window.
void AppSpotHistory::addToMainTabs(MainTabs &tabs)
{
    QWidget *page = tabs.pageContentView(MainTabs::HistoryPage);
    if (!page)
        return;
    // Constructing the layout with the page installs it there, so page->layout() is valid below
    // whether it was found or made here.
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_window = new SpotHistoryWindow(*m_controller, *this, page);
    page->layout()->addWidget(m_window);
}

// Null before addToMainTabs and again once the page has destroyed the window, so callers must test
// it.
SpotHistoryWindow *AppSpotHistory::window() const { return m_window; }

bool AppSpotHistory::shuttingDown() const { return m_app.shuttingDown(); }
QString AppSpotHistory::dataPath() const { return m_app.dataPath(); }
bool AppSpotHistory::spotQualifiesForTable(const DXSpotObject &spot) const { return m_app.spotQualifiesForTable(spot); }
void AppSpotHistory::setHistorySaved(bool saved) { m_app.setHistorySaved(saved); }
void AppSpotHistory::purgeCachedThumbnailsWithKeys(const QStringList &keys) { m_app.purgeCachedThumbnailsWithKeys(keys); }

void AppSpotHistory::showProgressPanel(const QString &text)
{
    if (UpdateProgress *panel = m_app.progressPanel()) {
        panel->setStatusText(text);
        panel->showProgress();
    }
}

void AppSpotHistory::hideProgressPanel()
{
    if (UpdateProgress *panel = m_app.progressPanel())
        panel->hideProgress();
    // Done even without a progress panel, so the main window comes back to the front and takes the
    // focus either way.
    if (MainWindow *window = m_app.mainWindow()) {
        window->raise();
        window->activateWindow();
    }
}

SpotTableColours AppSpotHistory::colours() const
{
    // Collected afresh at each call, so a colour changed in the program shows up at the next one.
    SpotTableColours colours;
    colours.confirmed = m_app.confirmedColor();
    colours.worked = m_app.workedColor();
    colours.unConfirmed = m_app.unConfirmedColor();
    colours.defaultText = m_app.defaultTableTextColor();
    colours.red = m_app.tableRed();
    return colours;
}

QImage AppSpotHistory::thumbnailImageForSpot(const DXSpotObject &spot) const { return m_app.thumbnailImageForSpot(spot); }
QImage AppSpotHistory::fullImageForSpot(const DXSpotObject &spot) { return m_app.fullImageForSpot(spot); }

bool AppSpotHistory::openPictureWindow(const QImage &image, const QString &title)
{
    std::unique_ptr<QSL_WindowController> window = QSL_WindowController::initWithQslImage(image, title);
    if (!window)
        return false;
    // The picture window's ownership moves to the program's list, so it can stay open after this
    // call; false means that no window could be made from the image.
    m_app.picWindows().add(std::move(window));
    return true;
}

QString AppSpotHistory::mappedModeForString(const QString &mode) const { return m_app.mappedModeForString(mode); }
void AppSpotHistory::requestLookup(const std::shared_ptr<DXSpotObject> &spot) { m_app.requestLookup(spot, false, false); }
void AppSpotHistory::queueTuneWithSpot(const std::shared_ptr<DXSpotObject> &spot) { m_app.queueTuneWithSpot(spot); }

void AppSpotHistory::setMainStatusText(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

QString AppSpotHistory::lampFolder() const { return m_app.shippedDataFilesPath() + QStringLiteral("/lamps"); }
