/*
 * Builds the CW keyer's controller and supplies what its macros need. Station details come from
 * the preferences, times from the rig controller, and contact fields from the entry panel, where
 * Fields picks the DX or the contest tab at the moment of the request. The constructor also has
 * the macros reloaded whenever a log opens and puts the keyer's item in the Window menu, from
 * which the destructor removes it. The voice keyer's parts arrive separately, through
 * setVoicePanel().
 */
#include "app/AppRigKeyer.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppFolders.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "log/entry/LookupController.h"
#include "log/store/QSODataSource.h"
#include "rig/core/MyRadioController.h"
#include "rig/keying/KeyerWindow.h"
#include "rig/keying/KeyerWindowController.h"
#include "rig/keying/MacroFieldProvider.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

// The contact's fields of the tab in use: the DX tab's own, or the contest
// tab's; the sent serial number and exchange live on the contest tab only.
class AppRigKeyer::Fields : public MacroFieldProvider
{
public:
    // Keeps references only, so the application controller and the rig controller must both
    // outlive this object.
    Fields(AppController &app, MyRadioController &rig) : m_app(app), m_rig(rig) {}

    QString stationCallSign() const override { return station().callSign; }
    QString stationGridSquare() const override { return station().gridSquare; }
    QString stationName() const override { return station().name; }
    QString stationCity() const override { return station().city; }

    QString qsoCall() const override { return tabText(EntryField::callSignTextField, EntryField::contestCallSignTextField); }
    QString sentReport() const override { return tabText(EntryField::rstsTextField, EntryField::contestRstsTextField); }
    QString receivedReport() const override
    {
        return tabText(EntryField::rstrTextField, EntryField::contestRstrTextField);
    }
    QString power() const override { return tabText(EntryField::powTextField, EntryField::contestPowTextField); }
    // Reads through text() and not tabText(), so the contest tab's value is returned even while
    // the DX tab is selected.
    QString sentSerialNumber() const override { return text(EntryField::contestStxTextField); }
    QString sentExchange() const override { return text(EntryField::contestStxStringTextField); }
    QString firstName() const override
    {
        return tabText(EntryField::firstNameTextField, EntryField::contestFirstNameTextField);
    }
    QString band() const override { return tabText(EntryField::bandTextField, EntryField::contestBandTextField); }
    QString megahertz() const override
    {
        return tabText(EntryField::megahertzTextField, EntryField::contestMegahertzTextField);
    }
    QString mode() const override { return tabText(EntryField::modeTextField, EntryField::contestModeTextField); }
    QString selectedContest() const override
    {
        const LookupController *panel = lookup();
        if (!panel)
            return {};
        const int index = panel->selectedContestIndex();
        // Index 0 counts as no contest, and so does a negative index or one past the end. With
        // three names, index 2 gives the third, while 0 and 3 both give an empty string.
        return index > 0 && index < panel->contestNames().size() ? panel->contestNames().at(index) : QString();
    }
    QString utcTime() const override { return m_rig.cwMacroUTC_HMS(); }
    QString utcHoursMinutes() const override { return m_rig.cwMacroUTC_HM(); }

private:
    // Without preferences a default-built station is returned, so the station functions need no
    // test of their own.
    PreferencesStation station() const
    {
        return m_app.preferences() ? m_app.preferences()->station() : PreferencesStation();
    }
    const LookupController *lookup() const
    {
        AppEntryPanel *panel = m_app.entryPanel();
        return panel ? panel->lookupController() : nullptr;
    }
    QString text(EntryField field) const
    {
        const LookupController *panel = lookup();
        return panel ? panel->text(field) : QString();
    }
    // The selected tab is asked for on each call, so a macro sent after a change of tab reads the
    // new tab's field. Without a panel the text is empty, which a macro cannot tell from an empty
    // field.
    QString tabText(EntryField dx, EntryField contest) const
    {
        const LookupController *panel = lookup();
        if (!panel)
            return {};
        return panel->text(panel->dxTabSelected() ? dx : contest);
    }

    AppController &m_app;
    MyRadioController &m_rig;
};

AppRigKeyer::AppRigKeyer(AppController &app, MyRadioController &rig)
    : m_app(app), m_fields(std::make_unique<Fields>(app, rig))
{
    KeyerWindowController::Services services;
    // The folders are handed over as functions and not as strings, because the log path is still
    // unknown at this point; each call reads the path of that moment. The application controller
    // is captured by reference and must outlive the keyer.
    services.logFolder = [&app] { return app.paths().logPath; };
    services.dataFolder = [&app] { return app.dataPath(); };
    services.shippedFolder = [] { return AppFolders::shippedDataFilesPath(); };
    services.beep = [] { QApplication::beep(); };
    // The keyer is given the object that m_fields owns. The class declares m_fields before
    // m_keyer, so the fields are built first and destroyed last; keep that order.
    m_keyer = std::make_unique<KeyerWindowController>(rig, *m_fields, std::move(services));
    // The operator's macro file lies in the log folder, not known while the
    // program is being put together: the macros are read again once a log
    // is open, and for each log opened after it.
    if (QSODataSource *log = app.qsoDataSource())
        QObject::connect(log, &QSODataSource::opened, m_keyer.get(),
                         [keyer = m_keyer.get()] { keyer->loadCWMacros(); });
    if (MainWindow *window = app.mainWindow()) {
        // The action comes from the keyer's controller and is held in a QPointer, so the
        // destructor can tell whether it still exists.
        m_menuItem = m_keyer->macroMenuItem();
        window->windowsMenu()->addAction(m_menuItem);
    }
}

// This body runs before the members are destroyed, so the item leaves the menu while the keyer
// that supplied it is still there. A main window or action that is already gone is skipped.
AppRigKeyer::~AppRigKeyer()
{
    if (MainWindow *window = m_app.mainWindow(); window && m_menuItem)
        window->windowsMenu()->removeAction(m_menuItem);
}

void AppRigKeyer::setVoicePanel(QWidget *panel, std::function<void()> stopVoiceKeyer,
                                std::function<void()> loadSoundFiles)
{
    m_keyer->window()->setVoicePanel(panel);
    m_keyer->setStopVoiceKeyer(std::move(stopVoiceKeyer));
    m_keyer->setLoadSoundFiles(std::move(loadSoundFiles));
}
