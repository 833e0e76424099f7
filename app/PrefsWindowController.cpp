/*
 * Builds the preferences window, a tab view with five scrolling pages, and hands out its widgets
 * through controls(). The constructor fills m_controls page by page; after that none of its
 * pointers is null, and the show and set methods write straight into the widgets. Selected tabs
 * travel between the tab views and ViewSettings: startPrefsController loads them and savePrefs
 * stores them, both matching a tab view by its object name. Pages from elsewhere have to be in
 * place before startPrefsController runs.
 */
#include "app/PrefsWindowController.h"

#include "app/ViewSettings.h"
#include "core/widgets/ColorWell.h"
#include "core/widgets/PrefBinding.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

// The position in this list is the index in the age popup. buildSpotsPage looks up "1 Hour" by its
// text, index 2 here; reworded in one place only, indexOf would give -1 and nothing would be
// selected.
const QStringList PrefsWindowController::ageSpotsTitles = {
    QStringLiteral("15 Minutes"), QStringLiteral("30 Minutes"), QStringLiteral("1 Hour"), QStringLiteral("2 Hours"),
    QStringLiteral("4 Hours"),    QStringLiteral("8 Hours"),    QStringLiteral("24 Hours")};

// The top-level window; tells its controller when the operator closes it.
class PrefsWindowController::Window : public QWidget
{
public:
    explicit Window(PrefsWindowController *owner)
        : m_owner(owner)
    {
    }

protected:
    // closed() goes out for each close event, whether from the title bar, Escape or a call to
    // close(). Qt hides the window only after this handler returns, so a slot run directly by
    // closed() still finds isVisible() true.
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        emit m_owner->closed();
    }

private:
    PrefsWindowController *m_owner;
};

// The window's tab view. Every page, the ones other parts of the program add
// too, scrolls inside the tab instead of making the window taller than a
// small screen.
class PrefsWindowController::PageTabs : public QTabWidget
{
protected:
    // Wraps a newly inserted page in a scroll area and puts that back at the same index, so the
    // index addTab returns stays right. Afterwards widget(index) is the scroll area and not the
    // page.
    void tabInserted(int index) override
    {
        QTabWidget::tabInserted(index);
        QWidget *page = widget(index);
        // insertTab below calls this method again with the scroll area; the mark ends that second
        // pass, without which the wrapping would never stop.
        if (!page || page->property(scrollerMark).toBool())
            return;
        auto *scroller = new QScrollArea;
        scroller->setProperty(scrollerMark, true);
        scroller->setWidgetResizable(true);
        scroller->setFrameShape(QFrame::NoFrame);
        const QString title = tabText(index);
        // Read after the insertion, so it already counts the new tab: with tab 0 selected, a page
        // inserted at 0 makes this 1. Removing the tab can move the selection, so it is set back
        // at the end.
        const int current = currentIndex();
        // The swap is no change of tab for those watching the tab view.
        const QSignalBlocker quiet(this);
        // removeTab leaves the page alive; setWidget then hands it to the scroll area, which owns
        // it from there.
        removeTab(index);
        scroller->setWidget(page);
        insertTab(index, scroller, title);
        setCurrentIndex(current);
    }

private:
    static constexpr const char *scrollerMark = "prefsPageScroller";
};

// The window has no parent and belongs to m_window; widgets put into its layout become its
// children and go with it. The order of the addTab calls gives the indexes 0 (General) to 4
// (Colours), and other methods select tabs by number.
PrefsWindowController::PrefsWindowController(ViewSettings &views, QObject *parent)
    : QObject(parent)
    , m_views(views)
    , m_window(std::make_unique<Window>(this))
{
    m_window->setWindowTitle(QStringLiteral("Preferences"));
    // Escape closes the window, as it does a dialog; the pages keep their
    // settings as they change, so nothing is lost.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get());
    escape->setObjectName(QStringLiteral("prefsEscapeShortcut"));
    // close() and not hide(), because only a close event leads to Window::closeEvent and so to
    // closed().
    connect(escape, &QShortcut::activated, m_window.get(), &QWidget::close);
    auto *layout = new QVBoxLayout(m_window.get());
    m_tabs = new PageTabs;
    // restoredTabSetting compares this name with the keys of the settings, so name and key have to
    // change together or the selected tab is no longer restored or saved.
    m_tabs->setObjectName(QStringLiteral("prefs_tab_view"));
    layout->addWidget(m_tabs);
    m_tabs->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_tabs->addTab(buildStationPage(), QStringLiteral("Station"));
    m_tabs->addTab(buildSpotsPage(), QStringLiteral("Spots"));
    m_tabs->addTab(buildNetworkPage(), QStringLiteral("Network"));
    m_tabs->addTab(buildColoursPage(), QStringLiteral("Colours"));
}

// Defined here, where Window is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
PrefsWindowController::~PrefsWindowController() = default;

QWidget *PrefsWindowController::window() const
{
    return m_window.get();
}

bool PrefsWindowController::isVisible() const
{
    return m_window->isVisible();
}

void PrefsWindowController::setPalette(const QPalette &palette)
{
    m_window->setPalette(palette);
}

QTabWidget *PrefsWindowController::prefsTabView() const
{
    return m_tabs;
}

// The page needs its layout before the first call, since page->layout() is used without a check.
// The layout gives the box to the page, which owns it; slot, a field of m_controls in the calls
// here, only points to it.
QCheckBox *PrefsWindowController::addCheckBox(QWidget *page, const QString &title, QCheckBox **slot)
{
    auto *box = new QCheckBox(title);
    page->layout()->addWidget(box);
    *slot = box;
    return box;
}

QWidget *PrefsWindowController::buildGeneralPage()
{
    auto *page = new QWidget;
    // The layout installs itself on the page, so the pointer needs no keeping; addCheckBox and the
    // casts below reach it through page->layout().
    new QVBoxLayout(page);
    Controls &c = m_controls;
    addCheckBox(page, QStringLiteral("Check for updates at start-up"), &c.checkForUpdatesCheckBox);
    addCheckBox(page, QStringLiteral("Send driver data"), &c.sendDriverDataCheckBox);
    addCheckBox(page, QStringLiteral("Distances in kilometres"), &c.kmDistanceButton);
    addCheckBox(page, QStringLiteral("Sounds"), &c.soundsButton);
    addCheckBox(page, QStringLiteral("Allow split view"), &c.allowSplitViewCheckBox);
    addCheckBox(page, QStringLiteral("Preferences window floats"), &c.floatingPrefsCB);
    addCheckBox(page, QStringLiteral("Float when the map is detached"), &c.floatWhenMapDetachedCheckBox);
    addCheckBox(page, QStringLiteral("Float within the application"), &c.floatWithinAppCheckBox);
    addCheckBox(page, QStringLiteral("Float the bearing display"), &c.floatingBearingCheckBox);
    addCheckBox(page, QStringLiteral("Float when the log is detached"), &c.floatWhenLogDetachedCheckBox);
    addCheckBox(page, QStringLiteral("Float when the band map is detached"), &c.floatWhenBandsDetachedCheckBox);
    auto *status = new QFormLayout;
    // Each title is paired with the address of a pointer in m_controls, so the loop both creates
    // the label and fills the field. A new status line needs one more pair and its field.
    const std::pair<const char *, QLabel **> statusRows[] = {
        {"Uptime", &c.stationUptimeTextField}, {"Sunrise", &c.stationSunriseTextField},
        {"Sunset", &c.stationSunsetTextField}, {"Next update check in", &c.autoUpdateText}};
    for (const auto &[title, slot] : statusRows) {
        *slot = new QLabel;
        status->addRow(QString::fromLatin1(title), *slot);
    }
    static_cast<QVBoxLayout *>(page->layout())->addLayout(status);
    static_cast<QVBoxLayout *>(page->layout())->addStretch();
    return page;
}

QWidget *PrefsWindowController::buildStationPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    Controls &c = m_controls;
    const std::pair<const char *, QLineEdit **> rows[] = {
        {"Call sign", &c.stationCallSignTextField}, {"Grid square", &c.stationGridSquareTextField},
        {"SOTA", &c.stationSotaTextField},          {"POTA", &c.stationPotaTextField},
        {"WWFF", &c.stationWwffTextField},          {"Name", &c.stationNameTextField},
        {"Street", &c.stationStreetTextField},      {"Latitude", &c.stationLatitudeTextField},
        {"Longitude", &c.stationLongitudeTextField}, {"City", &c.stationCityTextField},
        {"County", &c.stationCountyTextField},      {"State", &c.stationStateTextField},
        {"Country", &c.stationCountryTextField},    {"ZIP", &c.stationZipTextField},
        {"GeoNames user name", &c.geonamesUsernameTextField}};
    for (const auto &[title, slot] : rows) {
        *slot = new QLineEdit;
        form->addRow(QString::fromLatin1(title), *slot);
    }
    // textEdited fires for typing and not for setText, so code that writes a position into these
    // fields raises neither gridChanged nor latLonChanged.
    for (QLineEdit *position : {c.stationGridSquareTextField, c.stationLatitudeTextField, c.stationLongitudeTextField})
        connect(position, &QLineEdit::textEdited, this, [this, position] { controlTextDidChange(position); });
    c.locationHelpButton = new QPushButton(QStringLiteral("Find My Location"));
    c.locationHelpButton->setObjectName(QStringLiteral("locationHelpButton"));
    c.locationHelpButton->setToolTip(QStringLiteral("Take the latitude and longitude from this computer's position"));
    form->addRow(QString(), c.locationHelpButton);
    c.stationDXCCNumericTextField = new QLabel;
    form->addRow(QStringLiteral("DXCC"), c.stationDXCCNumericTextField);
    c.stationDXCCNameTextField = new QLabel;
    form->addRow(QStringLiteral("Entity"), c.stationDXCCNameTextField);
    return page;
}

// A vertical layout keeps the order of adding, so the form with the two popups has to go in before
// the boxes to stand above them.
QWidget *PrefsWindowController::buildSpotsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    Controls &c = m_controls;
    auto *form = new QFormLayout;
    c.ageSpotsPopup = new QComboBox;
    c.ageSpotsPopup->addItems(ageSpotsTitles);
    c.ageSpotsPopup->setCurrentIndex(ageSpotsTitles.indexOf(QStringLiteral("1 Hour")));
    form->addRow(QStringLiteral("Age spots after"), c.ageSpotsPopup);
    c.alarmSoundPopUp = new QComboBox; // filled with the alarm sounds at start-up
    form->addRow(QStringLiteral("Alarm sound"), c.alarmSoundPopUp);
    layout->addLayout(form);
    addCheckBox(page, QStringLiteral("Ignore time for duplicate spots"), &c.ignoreTimeForDuplicateSpotsCheckBox);
    addCheckBox(page, QStringLiteral("Age lookup spots"), &c.ageLookupSpotsCheckbox);
    addCheckBox(page, QStringLiteral("SmartSDR spots"), &c.smartSdrSpotsCheckbox);
    addCheckBox(page, QStringLiteral("quenbrySDR spots"), &c.quenbrySdrSpotsCheckbox);
    addCheckBox(page, QStringLiteral("SunSDR spots"), &c.sunSdrSpotsCheckbox);
    layout->addStretch();
    return page;
}

QWidget *PrefsWindowController::buildNetworkPage()
{
    auto *page = new QWidget;
    new QVBoxLayout(page);
    Controls &c = m_controls;
    addCheckBox(page, QStringLiteral("Send UDP broadcasts"), &c.UDPBroadcastsCheckbox);
    addCheckBox(page, QStringLiteral("Send N1MM UDP broadcasts"), &c.UDPN1mmBroadcastsCheckbox);
    addCheckBox(page, QStringLiteral("Listen for WSJT-X UDP broadcasts"), &c.UDPWSJTBroadcastsCheckbox);
    auto *portRow = new QFormLayout;
    c.wsjtxUdpPortTextField = new QLineEdit;
    c.wsjtxUdpPortTextField->setObjectName(QStringLiteral("wsjtx_udp_port"));
    c.wsjtxUdpPortTextField->setMaximumWidth(90);
    c.wsjtxUdpPortTextField->setToolTip(QStringLiteral("The UDP port WSJT-X, JTDX or JS8Call sends to (1 to 65535)"));
    portRow->addRow(QStringLiteral("WSJT-X UDP port"), c.wsjtxUdpPortTextField);
    c.wsjtxUdpPortMessage = new QLabel;
    c.wsjtxUdpPortMessage->setObjectName(QStringLiteral("wsjtx_udp_port_message"));
    c.wsjtxUdpPortMessage->setWordWrap(true);
    // An explicit hide keeps the message out of sight when the window is shown; it appears only
    // once the label itself is told to show.
    c.wsjtxUdpPortMessage->hide();
    portRow->addRow(c.wsjtxUdpPortMessage);
    static_cast<QVBoxLayout *>(page->layout())->addLayout(portRow);
    addCheckBox(page, QStringLiteral("DXLab TCP server"), &c.DXLabTCPServerCheckbox);
    addCheckBox(page, QStringLiteral("Let other computers connect to the DXLab TCP server"),
                &c.dxlabServerOpenToNetworkCheckBox);
    c.dxlabServerOpenToNetworkCheckBox->setToolTip(
        QStringLiteral("Off: only programs on this computer can connect; a client can key the transmitter. "
                       "Takes effect when the server next starts"));
    addCheckBox(page, QStringLiteral("Allow the peer server"), &c.allowBonjourCheckBox);
    c.allowBonjourCheckBox->setToolTip(
        QStringLiteral("Publish this station on the local network for Vellumar HD and Rigwatch, which may tune the radio"));
    addCheckBox(page, QStringLiteral("Let devices on the network connect to the peer server"),
                &c.peerServerOpenToNetworkCheckBox);
    c.peerServerOpenToNetworkCheckBox->setToolTip(
        QStringLiteral("Off: only programs on this computer can connect"));
    page->layout()->addWidget(new QLabel(QStringLiteral("Peer services on the network:")));
    c.servicesTable = new QTableView;
    c.servicesTable->setObjectName(QStringLiteral("servicesTable"));
    c.servicesTable->horizontalHeader()->hide();
    c.servicesTable->verticalHeader()->hide();
    c.servicesTable->setMaximumHeight(120);
    page->layout()->addWidget(c.servicesTable);
    addCheckBox(page, QStringLiteral("Let vlmr://ptt links key the transmitter"), &c.allowUrlPttCheckBox);
    static_cast<QVBoxLayout *>(page->layout())->addStretch();
    return page;
}

QWidget *PrefsWindowController::buildColoursPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    Controls &c = m_controls;
    const std::pair<const char *, ColorWell **> rows[] = {
        {"QSO confirmed", &c.confirmedColorWell},   {"QSO not confirmed", &c.unConfirmedColorWell},
        {"Call worked", &c.workedColorWell},        {"Spot lookup and links", &c.linksColorWell},
        {"Very recent spots", &c.spotAge1ColorWell}, {"Spots newer than 5 minutes", &c.spotAge5ColorWell},
        {"Spots newer than 30 minutes", &c.spotAge30ColorWell}, {"Logged QSOs", &c.spotLogColorWell}};
    c.darkWindowsPopup = new QComboBox;
    c.darkWindowsPopup->setObjectName(QStringLiteral("vlmr_dark_windows_options"));
    // The order gives the indexes 0 for Light, 1 for Dark and 2 for System, so code that goes by
    // index depends on it.
    c.darkWindowsPopup->addItems({QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")});
    form->addRow(QStringLiteral("Appearance"), c.darkWindowsPopup);
    for (const auto &[title, slot] : rows) {
        *slot = new ColorWell;
        form->addRow(QString::fromLatin1(title), *slot);
    }
    c.defaultTableColorsButton = new QPushButton(QStringLiteral("Default Table Colors"));
    c.defaultSpotColorsButton = new QPushButton(QStringLiteral("Default Spot Colors"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(c.defaultTableColorsButton);
    buttons->addWidget(c.defaultSpotColorsButton);
    form->addRow(buttons);
    return page;
}

// findChildren goes through the whole widget tree, so it meets the main tab view and those nested
// in its pages. A tab view added after this call keeps the tab it starts with.
void PrefsWindowController::startPrefsController()
{
    for (QTabWidget *tabView : m_window->findChildren<QTabWidget *>()) {
        Setting<int> *setting = restoredTabSetting(tabView->objectName());
        if (!setting)
            continue;
        // The store may have been written since the settings were read.
        setting->load();
        // A key that was never stored is passed on as nullopt, which keeps it apart from a stored
        // 0, the first tab.
        safeSelectTabView(tabView, setting->isStored() ? std::optional<int>(setting->value()) : std::nullopt);
    }
}

// The setting returned belongs to m_views, so callers must not delete it. A tab view with a new
// key is neither restored nor saved until its setting joins this list.
Setting<int> *PrefsWindowController::restoredTabSetting(const QString &key) const
{
    // "dx_contest_tab_view" is the main window's entry-panel tab setting too.
    for (Setting<int> *setting : {&m_views.prefsTab, &m_views.serviceAuthenticationTab, &m_views.mapsPrefsTab,
                                  &m_views.dxClusterTab, &m_views.radioRotorTab, &m_views.dxContestTab}) {
        if (setting->key() == key)
            return setting;
    }
    return nullptr;
}

// Only the address is compared and window is never dereferenced, so null or another window does
// nothing.
void PrefsWindowController::windowWillClose(QWidget *window)
{
    if (window == m_window.get())
        savePrefs();
}

void PrefsWindowController::savePrefs()
{
    for (QTabWidget *tabView : m_window->findChildren<QTabWidget *>()) {
        Setting<int> *setting = restoredTabSetting(tabView->objectName());
        // An empty tab view reports index -1; skipping it keeps the last stored selection instead
        // of overwriting it.
        if (setting && tabView->currentIndex() >= 0)
            setting->set(tabView->currentIndex());
    }
    Preferences().sync();
}

void PrefsWindowController::shutDown()
{
    debugLog(QStringLiteral("PrefsWindowController:shutDown"));
    // Widgets may only be touched on the main thread, so the save is queued there and shutDown
    // does not wait for it. If the controller is gone when the job runs, the QPointer is null and
    // nothing is saved.
    QPointer<PrefsWindowController> self(this);
    DispatchQueue::main()->async([self] {
        if (self)
            self->savePrefs();
    });
}

void PrefsWindowController::showLookupPrefsPane(int page)
{
    // show() alone does not bring forward a window that is already open but covered, hence raise
    // and activate.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (m_tabs->count() > 1)
        m_tabs->setCurrentIndex(1);
    // A negative page or one past the end leaves the inner tab as it was, as does a call before
    // the lookup tab view exists. With three pages, 0 to 2 are accepted and 3 is ignored.
    if (QTabWidget *lookup = prefsLookupTabView(); lookup && page >= 0 && page < lookup->count())
        lookup->setCurrentIndex(page);
}

void PrefsWindowController::showRadioPrefsPane()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (m_tabs->count() > 2)
        m_tabs->setCurrentIndex(2);
}

QTabWidget *PrefsWindowController::prefsLookupTabView() const
{
    return m_window->findChild<QTabWidget *>(QStringLiteral("service_authentication_tab_view"));
}

// Latitude and longitude share one signal, as either moves the same position. The field is
// recognised by its address; one that is none of the three, or null, raises nothing.
void PrefsWindowController::controlTextDidChange(QWidget *field)
{
    if (field == m_controls.stationGridSquareTextField) {
        debugLog(QStringLiteral("controlTextDidChange:stationGridSquareTextField"));
        emit gridChanged();
    } else if (field == m_controls.stationLatitudeTextField) {
        debugLog(QStringLiteral("controlTextDidChange:stationLatitudeTextField"));
        emit latLonChanged();
    } else if (field == m_controls.stationLongitudeTextField) {
        debugLog(QStringLiteral("controlTextDidChange:stationLongitudeTextField"));
        emit latLonChanged();
    }
}

// Qt counts a minimised or covered window as visible, so such a window gives its tab and not -1.
int PrefsWindowController::prefsTabVisible() const
{
    if (!m_window->isVisible())
        return -1;
    return m_tabs->currentIndex();
}

void PrefsWindowController::bringPrefsForward()
{
    debugLog(QStringLiteral("bringPrefsForward"));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_tabs->setCurrentIndex(0);
}

void PrefsWindowController::setFloating(bool floating)
{
    // Changing the flag makes Qt hide a shown window, so its state is read first and the window
    // shown again afterwards. One that was closed stays closed.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    if (visible)
        m_window->show();
}

// The label exists from the constructor on, so the text can be set while the window is hidden and
// is there when it opens.
void PrefsWindowController::showUptime(const QString &text)
{
    m_controls.stationUptimeTextField->setText(text);
}

void PrefsWindowController::showSunTimes(const QString &sunrise, const QString &sunset)
{
    m_controls.stationSunriseTextField->setText(sunrise);
    m_controls.stationSunsetTextField->setText(sunset);
}

void PrefsWindowController::showAutoUpdateText(const QString &text)
{
    m_controls.autoUpdateText->setText(text);
}

void PrefsWindowController::showStationDXCC(const QString &code, const QString &name)
{
    m_controls.stationDXCCNumericTextField->setText(code);
    m_controls.stationDXCCNameTextField->setText(name);
}

void PrefsWindowController::setStationToolTips(const QString &pota, const QString &sota)
{
    m_controls.stationPotaTextField->setToolTip(pota);
    m_controls.stationSotaTextField->setToolTip(sota);
}

void PrefsWindowController::setBroadcastToolTips(const QString &vlmr, const QString &n1mm)
{
    m_controls.UDPBroadcastsCheckbox->setToolTip(vlmr);
    m_controls.UDPN1mmBroadcastsCheckbox->setToolTip(n1mm);
}

void PrefsWindowController::setAlarmSounds(const QList<std::pair<QString, QString>> &namesAndPaths)
{
    QComboBox *popup = m_controls.alarmSoundPopUp;
    // Clearing drops the selection, and Qt then selects the first item added, so a caller that
    // wants the earlier sound back has to choose it again.
    popup->clear();
    // Added under their index first, so two sounds of one name keep an item each.
    for (int index = 0; index < namesAndPaths.size(); ++index) {
        // The path is kept as the item's user data, where currentData() finds it. Two sounds
        // called Bell go in as "0" and "1" and are then renamed, each with its own path.
        popup->addItem(QString::number(index), namesAndPaths.at(index).second);
        popup->setItemText(index, namesAndPaths.at(index).first);
    }
}

void PrefsWindowController::fillEmptyCallSign()
{
    QLineEdit *call = m_controls.stationCallSignTextField;
    if (call->text().isEmpty())
        call->setText(QStringLiteral("n0call"));
}
