#pragma once

#include <QObject>
#include <QList>
#include <QStringList>
#include <utility>
#include <memory>

class ColorWell;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QPalette;
class QTableView;
class QTabWidget;
class QWidget;
class ViewSettings;
template <typename T>
class Setting;

// The preferences window and the application delegate's controls in it.
// Other subsystems add their own pages to the tab view; the window restores
// the selected tab of every tab view named after its preference key.
class PrefsWindowController : public QObject
{
    Q_OBJECT

public:
    // The delegate's controls, named as the code that loads and saves them.
    struct Controls
    {
        QCheckBox *checkForUpdatesCheckBox = nullptr;
        QCheckBox *sendDriverDataCheckBox = nullptr;
        QCheckBox *kmDistanceButton = nullptr;
        QCheckBox *soundsButton = nullptr;
        QCheckBox *UDPBroadcastsCheckbox = nullptr;
        QCheckBox *UDPN1mmBroadcastsCheckbox = nullptr;
        QCheckBox *UDPWSJTBroadcastsCheckbox = nullptr;
        QCheckBox *DXLabTCPServerCheckbox = nullptr;
        QCheckBox *allowSplitViewCheckBox = nullptr;
        QCheckBox *floatingPrefsCB = nullptr;
        QCheckBox *allowBonjourCheckBox = nullptr;
        QCheckBox *allowUrlPttCheckBox = nullptr;
        QCheckBox *peerServerOpenToNetworkCheckBox = nullptr;
        QCheckBox *dxlabServerOpenToNetworkCheckBox = nullptr;
        QCheckBox *floatWhenMapDetachedCheckBox = nullptr;
        QCheckBox *floatWithinAppCheckBox = nullptr;
        QCheckBox *floatingBearingCheckBox = nullptr;
        QCheckBox *floatWhenLogDetachedCheckBox = nullptr;
        QCheckBox *floatWhenBandsDetachedCheckBox = nullptr;
        QCheckBox *ignoreTimeForDuplicateSpotsCheckBox = nullptr;
        QCheckBox *ageLookupSpotsCheckbox = nullptr;
        QCheckBox *smartSdrSpotsCheckbox = nullptr;
        QCheckBox *quenbrySdrSpotsCheckbox = nullptr;
        QCheckBox *sunSdrSpotsCheckbox = nullptr;

        QLineEdit *stationCallSignTextField = nullptr;
        QLineEdit *stationGridSquareTextField = nullptr;
        QLineEdit *stationSotaTextField = nullptr;
        QLineEdit *stationPotaTextField = nullptr;
        QLineEdit *stationWwffTextField = nullptr;
        QLineEdit *stationNameTextField = nullptr;
        QLineEdit *stationStreetTextField = nullptr;
        QLineEdit *stationLatitudeTextField = nullptr;
        QLineEdit *stationLongitudeTextField = nullptr;
        QLineEdit *stationCityTextField = nullptr;
        QLineEdit *stationCountyTextField = nullptr;
        QLineEdit *stationStateTextField = nullptr;
        QLineEdit *stationCountryTextField = nullptr;
        QLineEdit *stationZipTextField = nullptr;
        QLineEdit *geonamesUsernameTextField = nullptr;
        // Finds the computer's position.
        QPushButton *locationHelpButton = nullptr;

        // Station status shown while the window is open.
        QLabel *stationUptimeTextField = nullptr;
        QLabel *stationSunriseTextField = nullptr;
        QLabel *stationSunsetTextField = nullptr;
        QLabel *autoUpdateText = nullptr;
        QLabel *stationDXCCNumericTextField = nullptr;
        QLabel *stationDXCCNameTextField = nullptr;

        // The peer server's services, or its connected peer (Network page).
        QTableView *servicesTable = nullptr;
        // The WSJT-X listener's UDP port ("wsjtx_udp_port") and why a port
        // typed there was refused.
        QLineEdit *wsjtxUdpPortTextField = nullptr;
        QLabel *wsjtxUdpPortMessage = nullptr;

        QComboBox *ageSpotsPopup = nullptr;
        QComboBox *alarmSoundPopUp = nullptr;

        ColorWell *confirmedColorWell = nullptr;
        ColorWell *unConfirmedColorWell = nullptr;
        ColorWell *workedColorWell = nullptr;
        ColorWell *linksColorWell = nullptr;
        ColorWell *spotAge1ColorWell = nullptr;
        ColorWell *spotAge5ColorWell = nullptr;
        ColorWell *spotAge30ColorWell = nullptr;
        ColorWell *spotLogColorWell = nullptr;
        // The windows' appearance ("Light", "Dark", "System") and the
        // buttons that put the table and spot colours back to their defaults.
        QComboBox *darkWindowsPopup = nullptr;
        QPushButton *defaultTableColorsButton = nullptr;
        QPushButton *defaultSpotColorsButton = nullptr;
    };

    // Titles of the spot age limit, in menu order.
    static const QStringList ageSpotsTitles;

    // The window's tabs are restored from and saved to the view settings.
    explicit PrefsWindowController(ViewSettings &views, QObject *parent = nullptr);
    ~PrefsWindowController() override;

    // Selects the saved tab of every tab view of the window named after one
    // of the restored keys.
    void startPrefsController();
    // Any window is about to close; the preferences window saves its pages.
    void windowWillClose(QWidget *window);
    // Stores the selected page of each restored tab view under its key.
    void savePrefs();
    // Logs and hands savePrefs to the main queue; called off the main thread.
    void shutDown();
    // Brings the window forward on the lookup settings (page 1) at the given
    // page of their tab view, or on the radio settings (page 2).
    void showLookupPrefsPane(int page);
    void showRadioPrefsPane();
    // The tab view of the lookup settings, once the entry panel added it.
    QTabWidget *prefsLookupTabView() const;
    // Typing in a station position field (grid, latitude, longitude).
    void controlTextDidChange(QWidget *field);

    QWidget *window() const;
    bool isVisible() const;
    void setPalette(const QPalette &palette);
    QTabWidget *prefsTabView() const;
    const Controls &controls() const { return m_controls; }

    // -1 when the window is not shown, else its selected tab.
    int prefsTabVisible() const;
    // Shows the window in front on its first tab.
    void bringPrefsForward();
    // Keeps the window above the others ("floating_prefs").
    void setFloating(bool floating);

    // What the window shows of the running station; the delegate computes it.
    void showUptime(const QString &text);
    void showSunTimes(const QString &sunrise, const QString &sunset);
    void showAutoUpdateText(const QString &text);
    void showStationDXCC(const QString &code, const QString &name);
    void setStationToolTips(const QString &pota, const QString &sota);
    void setBroadcastToolTips(const QString &vlmr, const QString &n1mm);
    // The alarm sounds offered, by name, each with its file.
    void setAlarmSounds(const QList<std::pair<QString, QString>> &namesAndPaths);
    // A window closed with no station call gets the placeholder call.
    void fillEmptyCallSign();

signals:
    // The window was closed by the operator.
    void closed();
    // The station's grid or position is being typed.
    void gridChanged();
    void latLonChanged();

private:
    class Window;
    class PageTabs;
    QWidget *buildGeneralPage();
    QWidget *buildStationPage();
    QWidget *buildSpotsPage();
    QWidget *buildNetworkPage();
    QWidget *buildColoursPage();
    QCheckBox *addCheckBox(QWidget *page, const QString &title, QCheckBox **slot);
    // The setting of the restored tab view named key; null for any other.
    Setting<int> *restoredTabSetting(const QString &key) const;

    ViewSettings &m_views;
    std::unique_ptr<Window> m_window;
    QTabWidget *m_tabs = nullptr;
    Controls m_controls;
};
