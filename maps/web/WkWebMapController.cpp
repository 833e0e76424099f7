/*
 * Runs the web map tab: its controls, the lazily made web view, and the loading of spots and
 * propagation pages. A spot passes the spot rule, becomes an address from the present controls and
 * settings, and goes to the view as a static picture or inside an iframe page. The load's signals
 * then cover the view, note a refusal and uncover it again after a short wait. The popup's index
 * decides the mode: 0 is the spot map, a higher one a propagation page. Full screen moves the same
 * view into a separate window and back.
 */
#include "maps/web/WkWebMapController.h"

#include "maps/MapViewHost.h"
#include "maps/web/WebEngineSandbox.h"
#include "maps/web/WebMapAddresses.h"
#include "maps/web/WebMapPage.h"
#include "maps/web/WebMapSpotRule.h"
#include "core/SecretRedaction.h"
#include "platform/DebugLog.h"
#include "records/DXSpotObject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {
const char *const webMapUserAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, "
                                    "like Gecko) Version/17.4.1 Safari/605.1.15";
constexpr int hybridStyle = 2;
constexpr int terrainStyle = 3;
} // namespace

// The controls must exist before the map types are adjusted, as that step reads the static map
// box. No web view is made here. The engine check is kept as a function and asked anew whenever a
// view is needed and none exists.
WkWebMapController::WkWebMapController(MapViewHost &host, std::function<QStringList()> propagationFolders,
                                       QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_propagationFolders(std::move(propagationFolders))
    , m_engineCheck([] { return WebEngineSandbox::startRefusal(WebEngineSandbox::current()); })
{
    setObjectName(QStringLiteral("webMapController"));
    buildControls();
    m_allowStaticMaps = false;
    m_mapActive = false;
    adjustMapTypes();
}

WkWebMapController::~WkWebMapController()
{
    // This window has no parent, so Qt would not delete it together with the controller.
    delete m_fullScreenWindow.data();
}

void WkWebMapController::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);

    Controls &c = m_controls;
    const auto toolButton = [this](const char *name, const QString &text) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        return button;
    };
    c.backButton = toolButton("navigateBack", QStringLiteral("\u25C0"));
    c.forwardButton = toolButton("navigateForward", QStringLiteral("\u25B6"));
    c.refreshButton = toolButton("refresh", QStringLiteral("Refresh"));
    c.gotoURLPopup = new QComboBox(this);
    c.gotoURLPopup->setObjectName(QStringLiteral("gotoURLPopup"));
    c.gotoURLPopup->setMinimumContentsLength(24);
    c.mapStylePopup = new QComboBox(this);
    c.mapStylePopup->setObjectName(QStringLiteral("mapStylePopup"));
    c.mapStylePopup->addItems({QStringLiteral("Road Map"), QStringLiteral("Satellite"), QStringLiteral("Hybrid"),
                               QStringLiteral("Terrain Data")});
    c.mapZoomLevel = new QSlider(Qt::Horizontal, this);
    c.mapZoomLevel->setObjectName(QStringLiteral("mapZoomLevel"));
    c.mapZoomLevel->setRange(1, 20);
    c.staticMap = new QCheckBox(QStringLiteral("Static Map"), this);
    c.staticMap->setObjectName(QStringLiteral("staticMap"));
    c.showMarker = new QCheckBox(QStringLiteral("Marker"), this);
    c.showMarker->setObjectName(QStringLiteral("showMarker"));
    c.progresIndicator = new QProgressBar(this);
    c.progresIndicator->setObjectName(QStringLiteral("progresIndicator"));
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage, since no progress is
    // measured.
    c.progresIndicator->setRange(0, 0);
    c.progresIndicator->setMaximumWidth(60);
    c.progresIndicator->hide();
    c.spotTotalTextField = new QLabel(this);
    c.spotTotalTextField->setObjectName(QStringLiteral("spotTotalTextField"));
    for (QWidget *w : std::initializer_list<QWidget *>{c.backButton, c.forwardButton, c.refreshButton, c.gotoURLPopup,
                                                       c.mapStylePopup, c.mapZoomLevel, c.staticMap, c.showMarker,
                                                       c.progresIndicator, c.spotTotalTextField})
        bar->addWidget(w);
    bar->addStretch(1);

    m_viewHome = new QWidget(this);
    m_viewHome->setObjectName(QStringLiteral("webMapHome"));
    // The view and a cover before it while a page loads: the stack keeps
    // the hidden view at its size.
    m_viewStack = new QStackedLayout(m_viewHome);
    m_viewStack->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewHome, 1);
    m_cover = new QWidget(m_viewHome);
    m_cover->setObjectName(QStringLiteral("webMapCover"));

    // As the first widget in the stack the cover is what shows until a view is made.
    m_viewStack->addWidget(m_cover);
    // In the view's place when the engine cannot start or its page died.
    m_unavailable = new QLabel(m_viewHome);
    m_unavailable->setObjectName(QStringLiteral("webMapUnavailable"));
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    m_unavailable->setMargin(24);
    m_viewStack->addWidget(m_unavailable);

    // Waking: the zoom slider and style as last chosen.
    c.mapZoomLevel->setValue(int(m_settings.zoomLevel.value()));
    // A stored style outside the list is brought into range: 7 becomes 3, and -1 becomes 0.
    c.mapStylePopup->setCurrentIndex(std::clamp(m_settings.style.value(), 0, terrainStyle));

    connect(c.backButton, &QToolButton::clicked, this, [this] {
        if (m_webMap)
            m_webMap->back();
    });
    connect(c.forwardButton, &QToolButton::clicked, this, [this] {
        if (m_webMap)
            m_webMap->forward();
    });
    connect(c.refreshButton, &QToolButton::clicked, this, &WkWebMapController::refresh);
    // The signals connected here and below come from the user's own actions. Setting the same
    // controls from code, as the start does, does not emit them, so restoring settings neither
    // saves nor loads anything.
    connect(c.gotoURLPopup, &QComboBox::activated, this, &WkWebMapController::loadPropagationPage);
    connect(c.mapStylePopup, &QComboBox::activated, this, &WkWebMapController::userChangedPrefs);
    // Taken at the release, so dragging the slider across many levels asks the service for one map
    // and not for one at each step.
    connect(c.mapZoomLevel, &QSlider::sliderReleased, this, &WkWebMapController::userChangedPrefs);
    connect(c.staticMap, &QCheckBox::clicked, this, &WkWebMapController::userChangedPrefs);
    connect(c.showMarker, &QCheckBox::clicked, this, &WkWebMapController::userChangedPrefs);
}

// The engine starts with the first view, so the view is made when the map
// is first shown or asked to load: a run that never opens the web map never
// starts it.
QWebEngineView *WkWebMapController::ensureWebView()
{
    if (m_webMap)
        return m_webMap;
    // The engine would end the whole program rather than start: the tab
    // says why and the rest of the program goes on.
    if (const QString refusal = m_engineCheck ? m_engineCheck() : QString(); !refusal.isEmpty()) {
        showUnavailable(refusal);
        return nullptr;
    }
    m_webMap = new QWebEngineView(m_viewHome);
    m_webMap->setObjectName(QStringLiteral("webMap"));
    m_page = new WebMapPage(m_webMap);
    m_page->setBackgroundColor(Qt::transparent);
    m_page->profile()->setHttpUserAgent(QString::fromLatin1(webMapUserAgent));
    m_webMap->setPage(m_page);
    // The view goes in at the front, beside the cover and the notice, which stay in the stack for
    // later.
    m_viewStack->insertWidget(0, m_webMap);
    m_viewStack->setCurrentWidget(m_webMap);

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        // The verdict belongs to one load, so it is cleared at the start; a refused address or an
        // HTTP error sets it, and the end of the load reads it.
        m_refused = false;
        revealMap(false);
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WkWebMapController::loadingChanged);
    connect(m_page, &WebMapPage::navigationRefused, this, [this] { m_refused = true; });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                // A normal end of the page's process is no failure and must not replace the map
                // with a notice.
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                debugLog(QStringLiteral("WebMap: the page's process ended, status %1 code %2").arg(int(status)).arg(exitCode));
                showUnavailable(QStringLiteral("The web map's page stopped (exit code %1). Refresh to load it again.")
                                    .arg(exitCode));
            });
    return m_webMap;
}

void WkWebMapController::showUnavailable(const QString &text)
{
    // The state is set here directly because revealMap would bring the view or the cover to the
    // front instead of the notice.
    m_revealed = false;
    m_controls.progresIndicator->hide();
    m_unavailable->setText(text);
    m_viewStack->setCurrentWidget(m_unavailable);
}

QString WkWebMapController::unavailableText() const
{
    // The label keeps its last text after the map is back, so the text counts just while the label
    // is in front.
    return m_viewStack->currentWidget() == m_unavailable.data() ? m_unavailable->text() : QString();
}

// ---- The map protocol ----

void WkWebMapController::startMapController()
{
    m_controls.showMarker->setChecked(m_settings.showMarker.value());
    // Where static maps are not allowed the box is cleared as well as hidden, because the loading
    // code reads its state and not its visibility. The stored setting is left as it was.
    if (m_allowStaticMaps) {
        m_controls.staticMap->setChecked(m_settings.staticMaps.value());
        m_controls.staticMap->show();
    } else {
        m_controls.staticMap->setChecked(false);
        m_controls.staticMap->hide();
    }
    // Comes after the box is set, since the box decides which map types can be chosen.
    adjustMapTypes();
    loadPropagationURLs();
}

void WkWebMapController::makeMapActive()
{
    // When the engine is refused the tab shows the reason, and the map still becomes active; a
    // later load asks the check again.
    ensureWebView();
    m_mapActive = true;
    debugLog(QStringLiteral("makeMapActive: WebMap"));
}

void WkWebMapController::makeMapQuiet()
{
    m_mapActive = false;
    debugLog(QStringLiteral("makeMapQuiet: WebMap"));
}

void WkWebMapController::makeMapFirstResponder()
{
    // The focus is left alone while the maps are detached.
    if (!m_host.mapsDetached() && m_webMap)
        m_webMap->setFocus(Qt::OtherFocusReason);
}

void WkWebMapController::spotsChanged()
{
    m_controls.spotTotalTextField->setText(
        QStringLiteral("(%1/%2)").arg(m_host.qualifiedSpotsCount()).arg(m_host.fullSpotsCount()));
}

void WkWebMapController::saveSpot(const std::shared_ptr<const DXSpotObject> &spot)
{
    m_lastSpot = spot;
}

void WkWebMapController::showLastSpot()
{
    // The last spot compared with itself is 0 ms apart and would count as a duplicate, so the
    // duplicate is asked for explicitly.
    showWebSpot(m_lastSpot, true);
}

void WkWebMapController::showWebSpot(const std::shared_ptr<const DXSpotObject> &spot, bool displayDuplicate)
{
    // With no skimmer callback set, skimmer spots count as shown. A popup index other than 0 makes
    // the rule ignore the spot, so spots do not push away a propagation page being read.
    const WebMapSpotRule::State state{m_mapActive, m_controls.gotoURLPopup->currentIndex(), !m_showSkimmers || m_showSkimmers(),
                                      m_lastSpot.get()};
    const WebMapSpotRule::Outcome outcome = WebMapSpotRule::decide(state, spot.get(), displayDuplicate);
    if (outcome == WebMapSpotRule::Outcome::Ignored)
        return;
    // Duplicates and spots without a position are remembered too, so a later refresh works from
    // the newest spot and not from the one last drawn.
    m_lastSpot = spot;
    if (outcome != WebMapSpotRule::Outcome::Show)
        return;

    // Asked here, once a map is really to be loaded, so that spots which load nothing do not touch
    // the keychain.
    m_keys.loadOnce();
    WebMapAddresses::Request request;
    request.latitude = spot->latitude;
    request.longitude = spot->longitude;
    request.showMarker = m_controls.showMarker->isChecked();
    request.style = m_controls.mapStylePopup->currentIndex();
    request.zoom = m_controls.mapZoomLevel->value();
    request.viewSize = viewSize();
    // The endpoint, key and way of loading change together: a static picture is an address of its
    // own, while the embedded map needs a page around it.
    if (m_controls.staticMap->isChecked()) {
        request.endpoint = m_settings.staticEndpoint.value();
        request.key = m_keys.staticKey();
        loadURL(WebMapAddresses::staticMapAddress(request));
    } else {
        request.endpoint = m_settings.embedEndpoint.value();
        request.key = m_keys.embedKey();
        // Percent escapes in the address are turned back into characters first; iframePage then
        // escapes the result for HTML.
        loadIFrame(QUrl::fromPercentEncoding(WebMapAddresses::embeddedMapAddress(request).toUtf8()));
    }
}

void WkWebMapController::loadPropagationURLs()
{
    QComboBox *popup = m_controls.gotoURLPopup;
    popup->clear();
    // This entry must stay first: index 0 means the spot map throughout this class, and the
    // addresses follow from index 1.
    popup->addItem(tr("DX Spot Map"));
    const WebMapAddresses::PropagationPages pages
        = WebMapAddresses::readPropagationPages(m_propagationFolders ? m_propagationFolders() : QStringList());
    for (const QString &refusal : pages.refused)
        debugLog(QStringLiteral("loadPropagationURLs:") + refusal);
    if (pages.file.isEmpty())
        debugLog(QStringLiteral("loadPropagationURLs:no propagation.dat to read"));
    debugLog(QStringLiteral("%1 lines read from propagation.dat").arg(pages.linesRead));
    popup->addItems(pages.addresses);

    const int index = m_settings.gotoUrlPopup.value();
    // The list may have become shorter since the index was saved: a stored 5 with three entries
    // falls back to 0, the spot map.
    popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : 0);
    if (popup->currentIndex() > 0 && !popup->currentText().isEmpty())
        loadURL(popup->currentText());
    else
        showLastSpot();
}

void WkWebMapController::setAllowStaticMaps(bool allowed)
{
    // Just noted here; the box follows at the next startMapController.
    m_allowStaticMaps = allowed;
}

void WkWebMapController::shutDown()
{
    // Leaving full screen puts the view back into this widget and turns the menus on again.
    if (fullScreenWindowVisible())
        exitFullScreenMapMode();
}

// ---- Loading ----

void WkWebMapController::loadURL(const QString &text)
{
    if (text.isEmpty())
        return;
    // Strict parsing refuses malformed text that the tolerant mode would try to repair; an address
    // without a scheme is refused as well.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        // A static map address carries the key, so the text is redacted before it is logged.
        debugLog(QStringLiteral("loadURL bad URL:[%1]").arg(SecretRedaction::withoutSecrets(text)));
        return;
    }
    m_lastLoaded = text;
    if (QWebEngineView *view = ensureWebView())
        view->load(url);
}

void WkWebMapController::loadIFrame(const QString &address)
{
    m_lastLoaded = WebMapAddresses::iframePage(address, viewSize());
    // The engine receives this text as a data address, which the page's navigation policy lets
    // through as the program's own.
    if (QWebEngineView *view = ensureWebView())
        view->setHtml(m_lastLoaded);
}

double WkWebMapController::getMapScale() const
{
    return m_webMap ? WebMapAddresses::mapScale(viewSize()) : 1.0;
}

double WkWebMapController::getMapZoomLevel() const
{
    return m_webMap ? WebMapAddresses::mapZoomLevel(viewSize()) : 1.0;
}

QSizeF WkWebMapController::viewSize() const
{
    // The size is empty until a view exists. In full screen it is the size of the view there,
    // since the same widget is measured.
    return m_webMap ? QSizeF(m_webMap->size()) : QSizeF();
}

// The answer's HTTP status reaches us with the load's end: an error page is
// never shown.
void WkWebMapController::loadingChanged(const QWebEngineLoadingInfo &info)
{
    // The start is handled by the loadStarted signal; going on here would treat a load just begun
    // as finished.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        // For this domain the error code is the HTTP status, so 404 marks the load as refused.
        // Other failures are logged at most and do not set the mark.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            if (!WebMapPage::acceptsResponseStatus(info.errorCode()))
                m_refused = true;
        } else if (info.errorCode() != -3) { // -3: cancelled by a newer load
            debugLog(QStringLiteral("didFailProvisionalNavigation:error: %1").arg(info.errorString()));
        }
    }
    navigationFinished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
}

// The success flag is not used: whether the map is uncovered depends on the refusal mark. The
// history buttons are brought up to date first, so they are right after a refused load too.
void WkWebMapController::navigationFinished(bool)
{
    QWebEngineHistory *history = m_webMap->history();
    m_controls.backButton->setEnabled(history->canGoBack());
    m_controls.forwardButton->setEnabled(history->canGoForward());
    if (m_refused) {
        // The cover and the busy bar stay in place, and listeners learn that no page was shown.
        emit pageShown(false);
        return;
    }
    QPointer<WkWebMapController> guard(this);
    if (m_controls.staticMap->isChecked()) {
        // A static picture is uncovered at once and fitted to the view 100 ms later.
        revealMap(true);
        emit pageShown(true);
        QTimer::singleShot(100, this, [guard] {
            if (guard)
                guard->afterStaticMapLoaded();
        });
    } else {
        // An embedded map gets half a second to draw itself behind the cover. The mark is read
        // again after the wait, because a navigation in the meantime may have been refused.
        QTimer::singleShot(500, this, [guard] {
            if (guard && !guard->m_refused) {
                guard->revealMap(true);
                emit guard->pageShown(true);
            }
        });
    }
}

// The static picture is scaled to the view and scrolled to its middle when
// it is much larger than the view.
void WkWebMapController::afterStaticMapLoaded()
{
    const double zoom = getMapZoomLevel();
    // The factor is set just when it differs; a view of 1200 by 800 asks for 1.5.
    if (!qFuzzyCompare(m_webMap->zoomFactor(), zoom))
        m_webMap->setZoomFactor(zoom);
    QPointer<WkWebMapController> guard(this);
    // The scroll waits another 100 ms after the zoom, and the sizes are read afresh then because
    // the view may have been resized.
    QTimer::singleShot(100, this, [guard] {
        if (!guard)
            return;
        // A view of 800 by 600 has scale 2, so the side is 1280. That exceeds 1200 and 900, which
        // gives x = 400 - 25 = 375 and y = 300 - 25 = 275. At 900 by 600 the width's limit is
        // 1350, so x stays 0.
        const double side = guard->getMapScale() * 640.0;
        const QSizeF size = guard->viewSize();
        const int x = side > size.width() * 1.5 ? int(size.width() * 0.5 - 25) : 0;
        const int y = side > size.height() * 1.5 ? int(size.height() * 0.5 - 25) : 0;
        if (x != 0 || y != 0)
            guard->m_page->runJavaScript(QStringLiteral("window.scrollTo(%1,%2);").arg(x).arg(y));
    });
}

void WkWebMapController::revealMap(bool reveal)
{
    m_revealed = reveal;
    m_controls.progresIndicator->setVisible(!reveal);
    // In full screen, or before it is made, the view is not in this stack, which is then left
    // alone. The state is still recorded, and exitFullScreenMapMode applies it.
    if (m_viewStack->indexOf(m_webMap) >= 0)
        m_viewStack->setCurrentWidget(reveal ? static_cast<QWidget *>(m_webMap) : m_cover.data());
}

// ---- The controls ----

void WkWebMapController::userChangedPrefs()
{
    // Ends any cover still up from an earlier load; if a new load follows, its start covers the
    // view again.
    revealMap(true);
    adjustMapTypes();
    m_settings.zoomLevel.set(double(m_controls.mapZoomLevel->value()));
    m_settings.style.set(m_controls.mapStylePopup->currentIndex());
    m_settings.showMarker.set(m_controls.showMarker->isChecked());
    m_settings.staticMaps.set(m_controls.staticMap->isChecked());
    m_settings.gotoUrlPopup.set(m_controls.gotoURLPopup->currentIndex());
    // The zoom, style and marker have no bearing on a propagation page, so with one chosen the
    // settings are just saved.
    if (m_controls.gotoURLPopup->currentIndex() == 0)
        showLastSpot();
}

void WkWebMapController::loadPropagationPage(int index)
{
    // Saved before anything loads, so the next start opens the same entry even when this load
    // fails.
    m_settings.gotoUrlPopup.set(index);
    if (index == 0) {
        showLastSpot();
        return;
    }
    // The entry's text is itself the address to load.
    const QString title = m_controls.gotoURLPopup->itemText(index);
    if (title.isEmpty()) {
        m_host.beep();
        return;
    }
    loadURL(title);
}

void WkWebMapController::refresh()
{
    // The spot map is requested anew, so it picks up the present controls and view size; a
    // propagation page is simply reloaded.
    if (m_controls.gotoURLPopup->currentIndex() == 0)
        showLastSpot();
    else if (m_webMap)
        m_webMap->reload();
}

// Hybrid and terrain exist only as static pictures.
void WkWebMapController::adjustMapTypes()
{
    // A combo box uses this kind of model by default, and its items can be disabled one by one.
    auto *model = qobject_cast<QStandardItemModel *>(m_controls.mapStylePopup->model());
    if (!model)
        return;
    const bool staticMap = m_controls.staticMap->isChecked();
    for (int row : {hybridStyle, terrainStyle}) {
        // Disabling an entry does not deselect it: a hybrid or terrain choice stays selected, and
        // the embedded address then asks for satellite.
        if (QStandardItem *item = model->item(row))
            item->setEnabled(staticMap);
    }
}

// ---- Full screen ----

bool WkWebMapController::fullScreenWindowVisible() const
{
    return m_fullScreenWindow && m_fullScreenWindow->isVisible();
}

// A frameless window over the main window's screen takes the web view, as
// the 2D map's does; the desktop has no display capture to ask for.
void WkWebMapController::enterFullScreenMapMode()
{
    // The menus stay off for as long as the full screen lasts. A second call while it is up
    // therefore leaves them off, but a view that cannot be made turns them on again.
    m_host.enableAllDetachedMenus(false);
    if (fullScreenWindowVisible()) {
        m_host.beep();
        return;
    }
    if (!ensureWebView()) {
        m_host.enableAllDetachedMenus(true);
        m_host.beep();
        return;
    }
    // Taken from the window holding this controller, so the full screen opens on the monitor where
    // the user is working.
    QScreen *screen = window()->screen();
    // The window is made once and later only hidden, so it is reused the next time.
    if (!m_fullScreenWindow) {
        m_fullScreenWindow = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_fullScreenWindow->setObjectName(QStringLiteral("fullScreenWebMapWindow"));
        m_fullScreenWindow->setStyleSheet(QStringLiteral("background-color: black;"));
        auto *layout = new QVBoxLayout(m_fullScreenWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Adding the view to this layout gives it a new parent and takes it out of the tab's stack;
    // the page and its history stay alive.
    m_fullScreenWindow->layout()->addWidget(m_webMap);
    if (screen)
        m_fullScreenWindow->setGeometry(screen->geometry());
    m_fullScreenWindow->showFullScreen();
    m_fullScreenWindow->raise();
    m_fullScreenWindow->activateWindow();
    // Asks for the map again, as the address depends on the view's size. With a propagation page
    // chosen the spot rule ignores this and the page stays.
    showLastSpot();
}

void WkWebMapController::exitFullScreenMapMode()
{
    // Done before the test, so the menus come back even when no full-screen window is up.
    m_host.enableAllDetachedMenus(true);
    if (!fullScreenWindowVisible())
        return;
    m_fullScreenWindow->hide();
    // Back to the front place that ensureWebView gave it; inserting it also takes it out of the
    // hidden window's layout.
    m_viewStack->insertWidget(0, m_webMap);
    // A load may have begun or ended during the full screen, so the stack is set from the recorded
    // state to the view or the cover.
    revealMap(m_revealed);
}
