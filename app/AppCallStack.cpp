/*
 * Answers the call stack's questions and carries out its orders, mostly by forwarding them. Entry
 * field reads and writes go through panel(), which is looked up afresh on each call: with no entry
 * panel a read gives an empty string and a write does nothing. Radio, band plan and lookup calls
 * go straight to the AppController. The stack editor gets callbacks onto these same methods, so
 * its tuning and lookups take the same path as the stack's own.
 */
#include "app/AppCallStack.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppSettings.h"
#include "app/AppSetUpOperations.h"
#include "app/AppSounds.h"
#include "log/entry/CallStack.h"
#include "log/entry/CallStackControls.h"
#include "app/GeneralSettings.h"
#include "app/MainWindow.h"
#include "core/QBMegahertzFormatter.h"
#include "log/entry/EntryPanelView.h"
#include "log/entry/LookupController.h"
#include "log/entry/LookupControllerResources.h"
#include "rig/core/StackSortController.h"

#include <QApplication>

namespace {
const QBMegahertzFormatter &formatterOf(const LookupController *panel)
{
    // Static because a reference to it is returned: the fallback has to outlive this call.
    static const QBMegahertzFormatter plain;
    return panel && panel->hasResources() ? panel->resources().megahertzFormatter() : plain;
}
} // namespace

AppCallStack::AppCallStack(AppController &app)
    : m_app(app)
    , m_stack(std::make_unique<CallStack>(*this, app.settings().general.frequencyStack))
{
    // The controls need a view to sit in, so the entry panel must exist before this object is
    // made. Otherwise m_controls stays null, as nothing here creates them later.
    if (AppEntryPanel *entryPanel = app.entryPanel(); entryPanel && entryPanel->view()) {
        m_controls = new CallStackControls(m_stack.get());
        entryPanel->view()->addCommandWidget(m_controls);
    }
    setStackEditorMaker([this] { return makeStackSortController(); });
}

AppCallStack::~AppCallStack()
{
    // The controls were built on a pointer to the stack, so they go while m_stack is still there.
    // If the entry panel's view has already deleted them, the QPointer reads null and the delete
    // does nothing.
    delete m_controls.data();
}

LookupController *AppCallStack::panel() const
{
    AppEntryPanel *entryPanel = m_app.entryPanel();
    return entryPanel ? entryPanel->lookupController() : nullptr;
}

QString AppCallStack::callFieldText() const
{
    LookupController *controller = panel();
    return controller ? controller->text(EntryField::callSignTextField) : QString();
}

QString AppCallStack::megahertzFieldText() const
{
    LookupController *controller = panel();
    return controller ? controller->text(EntryField::megahertzTextField) : QString();
}

double AppCallStack::megahertzValue(const QString &text) const
{
    // Reads with the same formatter that setMegahertzField writes with, so text put in the field
    // is parsed by the rules that produced it.
    return formatterOf(panel()).doubleValueForString(text);
}

bool AppCallStack::portIsOpen() const { return m_app.radioConnected(); }
QString AppCallStack::currentSplitKhz() const { return m_app.currentSplitKhz(); }
double AppCallStack::getSplitKhz() const { return m_app.getSplitKhz(); }
void AppCallStack::queueTuneWithFrequency(double megahertz) { m_app.queueTuneWithFrequency(megahertz); }
void AppCallStack::queueSplitkHz(double kilohertz) { m_app.queueSplitkHz(kilohertz); }

void AppCallStack::setMegahertzField(double megahertz)
{
    // A frequency the formatter cannot express clears the field instead of leaving the previous
    // one standing.
    if (LookupController *controller = panel())
        controller->setText(EntryField::megahertzTextField,
                            formatterOf(controller).stringForMegahertz(megahertz).value_or(QString()));
}

void AppCallStack::setModeField(const QString &mode)
{
    if (LookupController *controller = panel())
        controller->setText(EntryField::modeTextField, mode);
}

void AppCallStack::setBandField(const QString &band)
{
    if (LookupController *controller = panel())
        controller->setText(EntryField::bandTextField, band);
}

QString AppCallStack::frequencyToMode(double megahertz) const { return m_app.frequencyToMode(megahertz); }
QString AppCallStack::frequencyToBand(double megahertz) const { return m_app.frequencyToBand(megahertz); }
void AppCallStack::lookupThisCall(const QString &call) { m_app.lookupThisCall(call); }

void AppCallStack::showStatus(const QString &text)
{
    if (MainWindow *window = m_app.mainWindow())
        window->setStatusText(text);
}

bool AppCallStack::soundsOn() const { return m_app.settings().general.sounds.value(); }

void AppCallStack::playStackSound()
{
    if (AppSetUpOperations *setUp = m_app.setUpOperations())
        setUp->sounds().playStackSound();
}

bool AppCallStack::darkWindows() const { return m_app.darkWindows(); }

std::unique_ptr<StackSortControl> AppCallStack::makeStackEditor()
{
    // An empty maker yields no editor, so the caller has to be ready for null.
    return m_editorMaker ? m_editorMaker() : nullptr;
}

std::unique_ptr<StackSortControl> AppCallStack::makeStackSortController()
{
    // Each callback that reaches the stack or the radio captures this object, so the editor must
    // not be used after the AppCallStack is gone.
    StackSortController::Services services;
    services.loadStackObjectArrayFromPopup = [this] { return m_stack->loadStackObjectArrayFromPopup(); };
    services.loadPopupFromStackObjectArray = [this](const QList<StackObject> &entries) {
        m_stack->loadPopupFromStackObjectArray(&entries);
    };
    // Writes the entries to the same frequencyStack setting that the constructor hands to the
    // CallStack.
    services.storeStackEntries = [this](const QStringList &texts) { m_app.settings().general.frequencyStack.set(texts); };
    services.portIsOpen = [this] { return portIsOpen(); };
    services.getSplitKhz = [this] { return getSplitKhz(); };
    services.queueTuneWithFrequency = [this](double megahertz) { queueTuneWithFrequency(megahertz); };
    services.queueSplitkHz = [this](double kilohertz) { queueSplitkHz(kilohertz); };
    services.lookupThisCall = [this](const QString &call) { lookupThisCall(call); };
    services.beep = [] { QApplication::beep(); };
    return std::make_unique<StackSortController>(std::move(services));
}
