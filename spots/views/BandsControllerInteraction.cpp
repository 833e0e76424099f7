// The band map's behaviour towards the operator and the radio: pointing,
// clicking, slider tuning and the band scan.
#include "spots/views/BandsController.h"

#include "records/DXSpotObject.h"
#include "spots/views/BandMapHitTest.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <cmath>

// ---- Pointer ----

void BandsController::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Hidden, the band map leaves the flag below unset, and until that is set mouseMoveEvent shows
    // no spot and mousePressEvent tunes to none.
    if (!m_host.bandMapShowing())
        return;
    setCursor(Qt::CrossCursor);
    m_mouseIsOverSliders = true;
}

void BandsController::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!m_host.bandMapShowing())
        return;
    setCursor(Qt::ArrowCursor);
    m_mouseIsOverSliders = false;
}

int BandsController::findHitSpot(QPointF viewPoint) const { return BandMapHitTest::findHitSpot(m_labels, viewPoint); }

void BandsController::displaySpotText(const DXSpotObject &spot)
{
    m_bandsStatusTextField->setText(BandMapHitTest::displaySpotText(spot));
}

void BandsController::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_host.bandMapShowing() || !m_mouseIsOverSliders)
        return;
    const int hit = findHitSpot(viewPoint(event->position()));
    // A negative index means no label lies under the pointer. The status text is left alone, so
    // the last spot pointed at stays readable.
    if (hit < 0) {
        setCursor(Qt::CrossCursor);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    displaySpotText(*m_labels[hit].spot);
}

// A click relies on the pointer having entered, not on the page shown.
void BandsController::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
    update();
    if (!m_mouseIsOverSliders) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const int hit = findHitSpot(viewPoint(event->position()));
    if (hit < 0) {
        setCursor(Qt::CrossCursor);
        return;
    }
    // This copy of the shared pointer keeps the spot alive through the host calls below, even if
    // one of them leads to m_labels being laid out afresh.
    const std::shared_ptr<DXSpotObject> spot = m_labels[hit].spot;
    setCursor(Qt::PointingHandCursor);
    emptyReadingsOffBand(spot->megahertz);
    m_host.requestLookup(spot);
    m_host.queueTuneWithSpot(spot);
    m_host.clusterSpot(spot->combinedCallsign);
    // Latitude and longitude both exactly 0 count as no position and ask for no rotation. A spot
    // on the equator with another longitude still does.
    if (spot->latitude != 0.0 || spot->longitude != 0.0)
        m_host.autoRotateToLatitude(spot->latitude, spot->longitude, spot->band);
    setMainStatus(QStringLiteral("Bands has tuned to %1").arg(spot->combinedCallsign));
}

// Readings of another band than the one tuned to mean nothing any more.
void BandsController::emptyReadingsOffBand(double megahertz)
{
    // Dividing by 1e6 turns hertz into megahertz, so 14074000 gives 14.074. Band numbers are
    // compared rather than frequencies, so a move within one band keeps the readings.
    const double centre = double(m_host.visualScan().vfoCenterScanCycles) / 1e6;
    if (m_host.frequencyToBandNumeric(megahertz) != m_host.frequencyToBandNumeric(centre))
        m_host.emptyVisualScanReadings();
}

QString BandsController::setMainStatus(const QString &text)
{
    m_host.showMainStatus(text);
    return text;
}

// ---- Slider tuning ----

void BandsController::stopPolling()
{
    // The flag and the host's switch change together here and in startPolling. sliderHasChanged
    // stops polling and sliderDoneMoving resumes it, so each move must end in the latter.
    m_polling = false;
    m_host.setPollingDisabled(true);
}

void BandsController::startPolling()
{
    m_polling = true;
    m_host.setPollingDisabled(false);
}

// Alt truncates to whole kHz, Ctrl to 5 kHz; Alt wins when both are held.
void BandsController::sliderHasChanged(int band, Qt::KeyboardModifiers modifiers)
{
    QSlider *slider = m_sliders[band];
    const double value = slider->value() / 1e6;
    // During a scan, moving the slider of the scanned band strictly inside its edges sets a new
    // end for the scan. The start stays, and sliders of other bands don't affect it.
    if (m_bandScanning && value > m_lowerScanBoundaryMHz && value < m_upperScanBoundaryMHz
        && BandMapBands::indexOfName(m_scanningBand) == band)
        m_scanEndMHz = value;
    stopPolling();
    // The slider counts in hertz and integer division cuts off the rest: 14076543 becomes 14076000
    // with Alt and 14075000 with Ctrl.
    qint64 hertz = slider->value();
    if (modifiers & Qt::AltModifier)
        hertz = hertz / 1000 * 1000;
    else if (modifiers & Qt::ControlModifier)
        hertz = hertz / 1000 / 5 * 5 * 1000;
    m_vfoFrequency = hertz / 1e6;
    // The truncated values are compared, so with Alt held, movement inside one kilohertz queues no
    // further tune.
    if (m_vfoFrequency != m_lastVFOFrequency) {
        m_lastVFOFrequency = m_vfoFrequency;
        m_host.queueTuneWithFrequency(m_vfoFrequency);
        {
            // Writing the truncated value back would otherwise signal another change and enter
            // this method again.
            const QSignalBlocker blocker(slider);
            slider->setValue(int(hertz));
        }
        setMainStatus(QString::asprintf("Band Slider has tuned to %0.5f", m_vfoFrequency));
        emptyReadingsOffBand(m_vfoFrequency);
        update();
    }
    // Polling resumes once the drag has ended: at the release, or at once for
    // a move that was no drag (keys, a click on the groove).
    const bool wasPending = m_sliderMovePending[band];
    m_sliderMovePending[band] = true;
    if (!slider->isSliderDown() && !wasPending) {
        // The zero delay lets the current event finish first. Several quick moves share one call,
        // as the pending flag is already set for the later ones, and the flag and slider are
        // tested again because a drag may have begun or ended meanwhile.
        QTimer::singleShot(0, this, [this, band] {
            if (m_sliderMovePending[band] && !m_sliders[band]->isSliderDown())
                sliderDoneMoving(band);
        });
    }
}

void BandsController::sliderDoneMoving(int band)
{
    m_sliderMovePending[band] = false;
    startPolling();
    setFocus(Qt::OtherFocusReason);
    update();
}

// ---- Band scan ----

void BandsController::bandScanButtonPushed(int tag)
{
    if (!m_bandScanning) {
        const int band = BandMapBands::indexOfTag(tag);
        m_scanningBand = band < 0 ? QString() : QLatin1String(BandMapBands::all()[band].name);
        if (m_scanningBand.isEmpty())
            return;
        m_upperScanBoundaryMHz = m_host.bandUpperLimit(m_scanningBand);
        m_lowerScanBoundaryMHz = m_host.bandLowerLimit(m_scanningBand);
        // Whole kilohertz again: 14074500 Hz becomes 14.074 MHz. The scan starts at the slider,
        // not at the lower band edge, and wraps back to this point.
        m_currentScanMHz = m_scanStartMHz = double(m_sliders[band]->value() / 1000) / 1000.0;
        m_scanEndMHz = m_upperScanBoundaryMHz;
        if (m_upperScanBoundaryMHz <= m_lowerScanBoundaryMHz) {
            setMainStatus(tr("The band plan has no edges for %1: no scan").arg(m_scanningBand));
            m_host.beep();
            return;
        }
        if (!m_host.canTune(m_currentScanMHz)) {
            m_host.beep();
            return;
        }
        showLamp(band, Lamp::red);
        m_scanningButtonTag = tag;
        m_bandScanning = true;
        // The guarded pointer turns null when the widget is destroyed, so a late tick does
        // nothing.
        QPointer<BandsController> self(this);
        m_cancelScanTimer = m_host.startRepeatingTimer(std::chrono::seconds(1), [self] {
            if (self)
                self->bandScanTimer();
        });
        return;
    }
    // Only the lamp that started the scan can stop it. Any other lamp just beeps while the scan
    // runs.
    if (tag == m_scanningButtonTag) {
        m_bandScanning = false;
        if (m_cancelScanTimer)
            m_cancelScanTimer();
        m_cancelScanTimer = {};
        showLamp(BandMapBands::indexOfTag(tag), Lamp::grey);
        update();
        return;
    }
    m_host.beep();
}

// Whole kHz steps: an integer count keeps 1 kHz steps from drifting.
void BandsController::bandScanTimer()
{
    if (!m_bandScanning)
        return;
    m_host.queueTuneWithFrequency(m_currentScanMHz);
    if (QSlider *slider = sliderForString(m_scanningBand)) {
        const QSignalBlocker blocker(slider);
        slider->setValue(int(std::llround(m_currentScanMHz * 1e6)));
    }
    const qint64 nextKilohertz = std::llround(m_currentScanMHz * 1000) + 1;
    m_currentScanMHz = nextKilohertz / 1000.0;
    // The slack of 1e-9 MHz, a thousandth of a hertz, absorbs rounding so that the end frequency
    // itself is still tuned. If the slider has moved the end below the current step, the scan
    // wraps here at the next tick.
    if (m_currentScanMHz > m_scanEndMHz + 1e-9)
        m_currentScanMHz = m_scanStartMHz;
    update();
}
