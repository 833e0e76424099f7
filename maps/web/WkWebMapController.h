#pragma once

#include "maps/WebMapControl.h"
#include "maps/web/WebMapKeys.h"
#include "maps/web/WebMapSettings.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>

class MapViewHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSlider;
class QStackedLayout;
class QToolButton;
class QWebEngineLoadingInfo;
class QWebEngineView;
class WebMapPage;

// The map page's web sub-tab: the last spot on the map service's embedded
// map or static image, or one of the propagation pages of
// "propagation.dat", in a web view with its controls above it. Driven by
// the maps controller through the map protocol; the view stays hidden
// behind a spinner while a page loads. Main thread.
class WkWebMapController : public QWidget, public WebMapControl
{
    Q_OBJECT

public:
    struct Controls
    {
        QPointer<QLabel> spotTotalTextField;
        QPointer<QSlider> mapZoomLevel;
        QPointer<QCheckBox> staticMap;
        QPointer<QCheckBox> showMarker;
        QPointer<QComboBox> mapStylePopup;
        QPointer<QProgressBar> progresIndicator;
        QPointer<QToolButton> backButton;
        QPointer<QToolButton> forwardButton;
        QPointer<QToolButton> refreshButton;
        QPointer<QComboBox> gotoURLPopup;
    };

    // The folders to look for "propagation.dat" in, in order (the data
    // folder, then the shipped data files).
    WkWebMapController(MapViewHost &host, std::function<QStringList()> propagationFolders,
                       QWidget *parent = nullptr);
    ~WkWebMapController() override;

    // The 2D map's skimmer switch: skimmer spots are shown only while it is on.
    void setShowSkimmers(std::function<bool()> showSkimmers) { m_showSkimmers = std::move(showSkimmers); }

    const Controls &controls() const { return m_controls; }
    // Made when the map is first shown or asked to load; none before, and
    // none when the engine cannot start.
    QWebEngineView *webMap() const { return m_webMap; }
    // Why the engine cannot start, empty when it can; asked before the view
    // is made (tests hand their own).
    void setEngineCheck(std::function<QString()> check) { m_engineCheck = std::move(check); }
    // The text shown in the view's place when the view cannot be shown;
    // empty while it can.
    QString unavailableText() const;
    WebMapSettings &settings() { return m_settings; }
    // The service's keys, read from the keychain when a map is first loaded.
    WebMapKeys &keys() { return m_keys; }
    std::shared_ptr<const DXSpotObject> lastSpot() const { return m_lastSpot; }
    bool allowStaticMaps() const { return m_allowStaticMaps; }
    // The address or page last handed to the view (tests).
    QString lastLoadedAddress() const { return m_lastLoaded; }
    // The page is on screen (not behind the spinner).
    bool mapRevealed() const { return m_revealed; }

    // ---- The map protocol ----
    void startMapController() override;
    void makeMapActive() override;
    void makeMapQuiet() override;
    void makeMapFirstResponder() override;
    void spotsChanged() override;
    void saveSpot(const std::shared_ptr<const DXSpotObject> &spot) override;
    void showLastSpot() override;
    void showWebSpot(const std::shared_ptr<const DXSpotObject> &spot, bool displayDuplicate) override;
    bool mapActive() const override { return m_mapActive; }
    void loadPropagationURLs() override;
    void setAllowStaticMaps(bool allowed) override;
    void enterFullScreenMapMode() override;
    void exitFullScreenMapMode() override;
    bool fullScreenWindowVisible() const override;
    void shutDown() override;

    void loadURL(const QString &text);
    void loadIFrame(const QString &address);
    double getMapScale() const;
    double getMapZoomLevel() const;

signals:
    // A page finished loading and the view was shown (or stays hidden after
    // a refused answer).
    void pageShown(bool revealed);

private:
    void buildControls();
    QWebEngineView *ensureWebView();
    void showUnavailable(const QString &text);
    void userChangedPrefs();
    void loadPropagationPage(int index);
    void refresh();
    void adjustMapTypes();
    void revealMap(bool reveal);
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void navigationFinished(bool ok);
    void afterStaticMapLoaded();
    QSizeF viewSize() const;

    MapViewHost &m_host;
    std::function<QStringList()> m_propagationFolders;
    std::function<bool()> m_showSkimmers;
    WebMapSettings m_settings;
    WebMapKeys m_keys;
    Controls m_controls;
    QWebEngineView *m_webMap = nullptr; // a child, lent to the full-screen window
    WebMapPage *m_page = nullptr;
    QPointer<QWidget> m_viewHome;
    QStackedLayout *m_viewStack = nullptr;
    QPointer<QWidget> m_cover;
    QPointer<QLabel> m_unavailable;
    std::function<QString()> m_engineCheck;
    QPointer<QWidget> m_fullScreenWindow;

    std::shared_ptr<const DXSpotObject> m_lastSpot;
    bool m_allowStaticMaps = false;
    bool m_mapActive = false;
    bool m_refused = false;
    bool m_revealed = false;
    QString m_lastLoaded;
};
