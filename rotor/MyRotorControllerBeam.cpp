// Turning the beam: the one operation every turn goes through, auto-rotate
// toward spotted and looked-up stations, the panel's bearing controls, and
// the compass in its bearing panel.
#include "rotor/MyRotorController.h"

#include "core/GreatCircle.h"
#include "platform/DebugLog.h"
#include "rotor/BearingPanel.h"
#include "rotor/QBCompassView.h"
#include "rotor/RotorHost.h"
#include "rotor/RotorSettings.h"

#include <cmath>

namespace {

// Seconds between a slider's release and the turn that follows from it.
constexpr double sliderSettleSeconds = 0.01;

// Folds any angle into compass degrees. fmod keeps the sign of its input, so -30 stays -30 and
// needs the extra 360 to become 330, while 725 becomes 5 and 360 becomes 0.
double compassRange(double degrees)
{
    double range = std::fmod(degrees, 360.0);
    if (range < 0)
        range += 360.0;
    return range;
}

} // namespace

// An empty or unknown band name yields 0.0, so such a turn still goes ahead, just without a
// correction.
double MyRotorController::bandOffset(const QString &band)
{
    if (band.isEmpty())
        return 0.0;
    // The band names arrive as "70cm" from some callers and "70CM" from
    // others; both must find the same offset the operator typed.
    const auto &bands = RotorSettings::bandNames();
    for (int index = 0; index < RotorSettings::bandCount; ++index)
        if (band.compare(QLatin1String(bands[std::size_t(index)]), Qt::CaseInsensitive) == 0)
            return m_settings.bandOffsetDegrees(index);
    return 0.0;
}

// Must run on the main thread, because it writes the panel's fields directly; just the driver
// command at the end goes to another queue. Both checks come before any panel field is changed, so
// a refused turn leaves the display as it was.
void MyRotorController::gotoBeamHeading(double bearing, bool longPath, double distance, const QString &band)
{
    // First of all, so listeners hear of the turn even without a rotor.
    m_host.udpRotorReport(bearing, longPath, distance);
    const double offset = bandOffset(band);
    // The port opens before the driver has finished its start-up exchange. A turn asked for in
    // between is dropped here, not kept for later.
    if (!m_controllerInitialized.load()) {
        if (m_link.debug())
            debugLog(QStringLiteral("gotoBeamHeading:Controller Not Initialized"));
        return;
    }
    if (!m_link.rotorPortOpen()) {
        if (m_link.debug())
            debugLog(QStringLiteral("gotoBeamHeading:Rotor Port is Not Open"));
        return;
    }
    flashBulb(Bulb::green);
    m_bandText = band;
    const double heading = longPath ? longPathBearing(bearing) : bearing;
    // The offset is added after the long-path choice and before the fold: heading 350 with offset
    // 20 gives 370, sent as 10. The panel's bearing and slider keep the uncorrected 350.
    const double azimuth = compassRange(offset + heading);
    if (m_link.debug())
        debugLog(QStringLiteral("gotoBeamHeading:Bearing:%1, bearingOffset:%2, actualBearing:%3, longPath:%4, distance:%5")
                     .arg(heading)
                     .arg(offset)
                     .arg(azimuth)
                     .arg(int(longPath))
                     .arg(distance));
    m_bearingDisplayText = QString::asprintf("%0.1f", heading);
    m_offsetText = QStringLiteral("Bearing: %1˚ Offset: %2˚ Rotor: %3˚")
                       .arg(heading, 0, 'f', 1)
                       .arg(offset, 0, 'f', 1)
                       .arg(azimuth, 0, 'f', 1);
    // An offset takes precedence: the text turns red even on a band where auto-rotate does not
    // act.
    if (offset != 0.0)
        m_bandColour = BandColour::red;
    else
        m_bandColour = validAutoRotateBand(band) ? BandColour::normal : BandColour::grey;
    // The text field and the sliders pass -1.0 because they know no station; the distance already
    // on show then stays.
    if (distance != -1.0)
        m_distanceDisplayText = m_host.distanceString(distance);
    m_sliderBearing = heading;
    emit panelChanged();
    // Sending can pause between two commands for some drivers, so it runs on the goto queue and
    // leaves the main thread free. The azimuth is copied into the job.
    m_gotoQueue->async([this, azimuth] { rotorGoto(azimuth); });
}

// Shows the station's bearing first, whatever happens next, then decides whether to turn. The
// panel therefore follows looked-up stations even with auto-rotate off or the link closed.
void MyRotorController::autoRotateToLatitude(double latitude, double longitude, const QString &band)
{
    double bearing = 0.0;
    double distance = 0.0;
    // Longitude goes before latitude here, the reverse of this method's own parameters; swapping
    // them would still compile and give a wrong bearing.
    bearing_Distance(bearing, distance, m_host.stationLongitude(), m_host.stationLatitude(), longitude, latitude);
    const bool longPath = !m_settings.autoRotateShortPath.value();
    displayRotorDataWithBearing(bearing, distance, band);
    if (m_link.debug())
        debugLog(QStringLiteral("Rotor:autoRotateToLatitude:fbearing:[%1] long path:[%2]").arg(bearing).arg(int(longPath)));
    // A forced turn (the spot table's rotate command) ignores the boxes.
    if (band.compare(QLatin1String("any"), Qt::CaseInsensitive) == 0) {
        if (m_link.debug())
            debugLog(QStringLiteral("Rotor:autoRotateToLatitude: valid band %1").arg(band));
        // With the link closed gotoBeamHeading is not reached, so its UDP report is not sent from
        // here either.
        if (m_link.rotorPortOpen())
            gotoBeamHeading(bearing, longPath, distance, band);
        return;
    }
    if (!m_settings.autoRotate.value())
        return;
    if (!validAutoRotateBand(band)) {
        if (m_link.debug())
            debugLog(QStringLiteral("Rotor:autoRotateToLatitude: invalid band %1").arg(band));
        return;
    }
    if (m_link.debug())
        debugLog(QStringLiteral("Rotor:autoRotateToLatitude: valid band %1").arg(band));
    if (m_link.rotorPortOpen())
        gotoBeamHeading(bearing, longPath, distance, band);
}

// Decides both whether auto-rotate may turn the beam and whether the band text is grey. With
// auto-rotate off every band fails; a name outside the table passes just when all boxes are
// ticked.
bool MyRotorController::validAutoRotateBand(const QString &band) const
{
    if (band.isEmpty()) {
        if (m_link.debug())
            debugLog(QStringLiteral("validAutoRotateBand:no band"));
        return false;
    }
    if (!m_settings.autoRotate.value())
        return false;
    bool allTicked = true;
    for (int index = 0; index < RotorSettings::bandCount; ++index)
        allTicked = allTicked && m_settings.autoRotateBand(index).value();
    // Every box ticked means every band, satellites and the rest included.
    if (allTicked)
        return true;
    const auto &bands = RotorSettings::bandNames();
    for (int index = 0; index < RotorSettings::bandCount; ++index)
        if (band.compare(QLatin1String(bands[std::size_t(index)]), Qt::CaseInsensitive) == 0)
            return m_settings.autoRotateBand(index).value();
    return false;
}

// Shows the short-path bearing as given and ignores the band's offset. If a turn follows,
// gotoBeamHeading overwrites these fields with the heading and colour it settles on.
void MyRotorController::displayRotorDataWithBearing(double bearing, double distance, const QString &band)
{
    m_bearingDisplayText = QString::asprintf("%0.1f", bearing);
    m_distanceDisplayText = m_host.distanceString(distance);
    m_bandText = band;
    m_bandColour = validAutoRotateBand(band) ? BandColour::normal : BandColour::grey;
    emit panelChanged();
}

void MyRotorController::bearingTextEntered(const QString &text)
{
    bool ok = false;
    const double bearing = text.trimmed().toDouble(&ok);
    if (!ok) {
        debugLog(QStringLiteral("bearingTextEntered:not a bearing:[%1]").arg(text));
        // Nothing has changed, but the signal makes the watchers read the stored state again after
        // a refused entry.
        emit panelChanged();
        return;
    }
    m_sliderBearing = bearing;
    emit panelChanged();
    // With the link closed the entry moves just the slider value. A typed bearing counts as short
    // path, and the current band's offset still applies to it.
    if (m_link.rotorPortOpen())
        gotoBeamHeading(bearing, false, -1.0, m_host.currentBand());
}

// A drag changes the bearing text alone. The rotor gets no command until the release, so it is not
// sent a goto for each step of the drag.
void MyRotorController::bearingSliderMoved(int value)
{
    if (!m_link.rotorPortOpen())
        return;
    m_bearingDisplayText = QString::asprintf("%0.1f", double(value));
    emit panelChanged();
}

void MyRotorController::toolBarBearingSliderMoved(int value) { bearingSliderMoved(value); }

void MyRotorController::bearingSliderReleased(int value) { releaseSlider(value, false); }

void MyRotorController::toolBarBearingSliderReleased(int value) { releaseSlider(value, true); }

// The value is captured at the release, so the delayed turn uses it even if the slider's position
// changes in the meantime.
void MyRotorController::releaseSlider(int value, bool toolBar)
{
    after(sliderSettleSeconds, DispatchQueue::main(), [this, value, toolBar] {
        if (toolBar)
            toolBarSliderDoneMoving(value);
        else
            sliderDoneMoving(value);
    });
}

// Runs after the settling delay, so the link is checked here again: it may have closed since the
// release.
void MyRotorController::sliderDoneMoving(int value)
{
    if (m_link.rotorPortOpen())
        gotoBeamHeading(value, false, -1.0, m_host.currentBand());
}

void MyRotorController::toolBarSliderDoneMoving(int value) { sliderDoneMoving(value); }

// Builds the panel on first use and on the main thread. m_bearingPanel is a QPointer, so it turns
// null when the panel is destroyed and the next call builds a new one.
BearingPanel *MyRotorController::ensureBearingPanel()
{
    if (m_bearingPanel)
        return m_bearingPanel;
    BearingPanel::Rules rules;
    // These callbacks, and the compass delegate's below, hold a bare pointer to the controller, so
    // none may be called after the controller is gone.
    rules.floats = [this] { return m_host.floatBearingDisplay(); };
    rules.closed = [this] { m_host.bearingPanelClosed(); };
    rules.savedFrame = [this] { return m_host.bearingPanelFrame(); };
    rules.saveFrame = [this](const QByteArray &frame) { m_host.saveBearingPanelFrame(frame); };
    m_bearingPanel = new BearingPanel(std::move(rules));
    QBCompassView::Delegate delegate;
    delegate.myHelvetica = [this](int size) { return m_host.myHelvetica(size); };
    delegate.distanceString = [this](double kilometres) { return m_host.distanceString(kilometres); };
    delegate.compassBeam = [this](double bearing) { m_host.compassBeam(bearing); };
    m_bearingPanel->compass()->setDelegate(std::move(delegate));
    // Gives a new compass the last read-back at once instead of leaving it to the next poll;
    // without a reading this is noAzimuth.
    m_bearingPanel->compass()->displayHUDRotor(rotor_readback_azimuth.load(), 0);
    return m_bearingPanel;
}

void MyRotorController::openBearingHUD()
{
    ensureBearingPanel()->openPanel();
}

void MyRotorController::displayHUDCompass(double azimuth, double elevation, double distance, const QString &title)
{
    // The title is copied into the job, since the caller's string may be gone by the time the main
    // thread runs it.
    onMain([this, azimuth, elevation, distance, title] {
        ensureBearingPanel()->compass()->displayHUDCompass(azimuth, elevation, distance, title);
    });
}

void MyRotorController::displayHUDRotor(double azimuth, double elevation)
{
    onMain([this, azimuth, elevation] {
        // The casts drop the fraction, so 123.7 reaches the compass as 123.
        ensureBearingPanel()->compass()->displayHUDRotor(std::int64_t(azimuth), std::int64_t(elevation));
    });
}

// Null until something has needed the panel; asking here does not create it.
BearingPanel *MyRotorController::bearingPanel() const { return m_bearingPanel.data(); }
