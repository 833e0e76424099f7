// The delegate's control operations that reach the rig, the spot views and
// the cluster: what the scripting commands, the vlmr:// links, the
// notifications of other programs and the peers call.

#include "app/AppRigFacade.h"

#include "app/AppController.h"
#include "app/AppEntryPanel.h"
#include "app/AppSettings.h"
#include "core/LenientNumber.h"
#include "log/entry/LookupController.h"
#include "platform/DebugLog.h"
#include "rig/core/NullRigControl.h"
#include "sdr/radio/NullSdrSpotsControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/intake/SpotSettings.h"
#include "spots/views/NullSpotTableControl.h"
#include "spots/views/NullWatchedCallsControl.h"

namespace {

// The rig pointer is looked up on every call, and a null object stands in when none is set, so the
// callers below use the result without a pointer test.
RigControl &controlledRig(AppController &app) { return orNull<NullRigControl>(app.controllers().rig); }

// Null when there is no entry panel, so callers must test the result before using it.
LookupController *controlledPanel(const AppController &app)
{
    AppEntryPanel *panel = app.entryPanel();
    return panel ? panel->lookupController() : nullptr;
}

// Outer blanks are trimmed and the rest goes to the lenient parser; nothing here reports text that
// is not a number.
double controlNumber(const QString &text) { return LenientNumber::leadingDouble(text.trimmed().toUtf8()); }

} // namespace

bool AppRigFacade::pollThreadRunning() const { return controlledRig(m_app).pollThreadRunning(); }

// Answers -1 while the port is closed, which keeps "no radio" apart from the rig's own answer. A
// caller that tests the result as plain true or false would take -1 for transmitting.
int AppRigFacade::radioInTransmit() const
{
    const RigControl &rig = controlledRig(m_app);
    return rig.portIsOpen() ? rig.radioInTransmit() : -1;
}

// Keeps the same rule as radioInTransmit(): -1 stands for a closed port, not for split being off.
int AppRigFacade::radioInSplit() const
{
    const RigControl &rig = controlledRig(m_app);
    return rig.portIsOpen() ? rig.radioInSplit() : -1;
}

// A command that comes while the port is closed is dropped without a message; it is not kept for
// the next connection. The setters down to setRadioSquelch() follow the same rule.
void AppRigFacade::setPTT(const QString &state)
{
    RigControl &rig = controlledRig(m_app);
    if (rig.portIsOpen())
        rig.setPTT(state);
}

void AppRigFacade::setPTTQueued(const QString &state)
{
    RigControl &rig = controlledRig(m_app);
    if (rig.portIsOpen())
        rig.setPTTQueued(state);
}

void AppRigFacade::sendCWMacro(const QString &macro)
{
    RigControl &rig = controlledRig(m_app);
    if (rig.portIsOpen())
        rig.sendCWMacro(macro);
}

void AppRigFacade::setRadioVolume(double volume)
{
    RigControl &rig = controlledRig(m_app);
    if (rig.portIsOpen())
        rig.setRadioVolume(volume);
}

void AppRigFacade::setRadioSquelch(double squelch)
{
    RigControl &rig = controlledRig(m_app);
    if (rig.portIsOpen())
        rig.setRadioSquelch(squelch);
}

// The new mapping goes to the entry panel first and the radio is asked for a report second, so
// that the mode in the report can be read with the new mapping. The mapping is passed on with the
// port closed too; only the report needs a radio.
void AppRigFacade::setModeMappingCommand(const QString &radioMode, const QString &logMode)
{
    if (AppEntryPanel *panel = m_app.entryPanel())
        panel->setModeMappingCommand(radioMode, logMode);
    RigControl &rig = controlledRig(m_app);
    if (rig.portIsOpen())
        rig.getRadioReport();
}

// With the port open the frequency goes to the radio alone and the entry panel is not touched
// here. With it closed there is nothing to tune, so the rig's display and the entry panel are set
// directly.
void AppRigFacade::setLogFrequency(const QString &megahertz)
{
    RigControl &rig = controlledRig(m_app);
    const double value = controlNumber(megahertz);
    if (rig.portIsOpen()) {
        debugLog(QStringLiteral("setLogFrequency:radio connected, frequency:[%1]").arg(megahertz));
        // Both tests must pass before the radio is moved: the number has to give a whole count of
        // hertz, and the rig has to accept the frequency. An input of 14.074 megahertz, for
        // example, stands for 14074000 hertz.
        const std::optional<quint64> hertz = wholeHertz(value);
        if (hertz && rig.canTune(value))
            rig.setHertz(*hertz);
        // Returns even when the radio was not tuned, so the entry panel is not given a frequency
        // that the radio did not take.
        return;
    }
    // The display gets the parsed number, while the entry panel below gets the caller's text
    // unchanged.
    rig.displayFrequency(value);
    if (LookupController *panel = controlledPanel(m_app))
        panel->setLogFrequency(megahertz);
}

// Splits on the port as setLogFrequency() does: an open port sends the mode through
// setModeWithString() and returns, a closed one sets the rig's mode item and the entry panel.
void AppRigFacade::setLogMode(const QString &mode)
{
    RigControl &rig = controlledRig(m_app);
    if (rig.portIsOpen()) {
        debugLog(QStringLiteral("setLogMode:radio connected, mode:[%1]").arg(mode));
        setModeWithString(mode);
        return;
    }
    rig.selectModeItem(mode);
    if (LookupController *panel = controlledPanel(m_app))
        panel->setLogMode(mode);
}

// The pointer is tested here instead of using a null object, so that the missing case can be
// logged. A spot that arrives before the cluster control exists is dropped, not held for later.
void AppRigFacade::processExternalClusterSpot(const QVariantMap &spot)
{
    if (ClusterControl *cluster = m_app.controllers().cluster) {
        debugLog(QStringLiteral("processExternalClusterSpot:[%1] source:[%2]")
                     .arg(spot.value(QStringLiteral("combinedCallsign")).toString(),
                          spot.value(QStringLiteral("source")).toString()));
        cluster->processExternalClusterSpot(spot);
    }
    else
        debugLog(QStringLiteral("processExternalClusterSpot:parser not started yet can't process:[%1]")
                     .arg(spot.value(QStringLiteral("combinedCallsign")).toString()));
}

// Drops and logs a line in the same way as processExternalClusterSpot(). A key missing from the
// map only makes an empty string in the debug text; the map itself is passed on as received.
void AppRigFacade::processExternalClusterLine(const QVariantMap &line)
{
    if (ClusterControl *cluster = m_app.controllers().cluster) {
        debugLog(QStringLiteral("processExternalClusterLine:[%1] source:[%2]")
                     .arg(line.value(QStringLiteral("line")).toString(),
                          line.value(QStringLiteral("source")).toString()));
        cluster->processExternalClusterLine(line);
    }
    else
        debugLog(QStringLiteral("processExternalClusterLine:parser not started yet can't process:[%1]")
                     .arg(line.value(QStringLiteral("line")).toString()));
}

void AppRigFacade::qbsdrRequestedUpdate()
{
    debugLog(QStringLiteral("quenbrySDR requested an update"));
    SdrSpotsControl &sdrSpots = orNull<NullSdrSpotsControl>(m_app.controllers().sdrSpots);
    // The reload needs both the operator's setting and the running program; either one missing
    // skips it.
    if (m_app.settings().spots.quenbrySdrSpots.value() && m_app.quenbrySDRRunning())
        sdrSpots.reloadqbsdrSpots();
    // Outside the condition on purpose of the request: the band plan is announced even when no
    // spots were reloaded.
    sdrSpots.bandPlanNotification();
}

void AppRigFacade::addCallToDxpedions(const QString &call)
{
    orNull<NullWatchedCallsControl>(m_app.controllers().watchedCalls).addCallToDxpedions(call);
}

void AppRigFacade::refreshWatchedCalls()
{
    orNull<NullWatchedCallsControl>(m_app.controllers().watchedCalls).refreshWatchedCalls();
}

void AppRigFacade::watchedCallsSpotStored(const std::shared_ptr<DXSpotObject> &spot)
{
    orNull<NullWatchedCallsControl>(m_app.controllers().watchedCalls).spotStored(spot);
}

// Without a spot table the null object gives the answer, so a result from here does not show that
// a table exists.
bool AppRigFacade::spotQualifiesForTable(const DXSpotObject &spot) const
{
    return orNull<NullSpotTableControl>(m_app.controllers().spotTable).spotQualifiesForTable(spot);
}

bool AppRigFacade::clusterBandFiltersFollowRadio() const
{
    return orNull<NullSpotTableControl>(m_app.controllers().spotTable).clusterBandFiltersFollowRadio();
}
