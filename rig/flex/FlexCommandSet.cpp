#include "rig/flex/FlexCommandSet.h"

#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"
#include "rig/core/RigStatusFunctions.h"
#include "rig/flex/FlexRadioBinding.h"
#include "rig/flex/FlexRadioPort.h"
#include "sdr/objects/BoxedValue.h"
#include "sdr/objects/Meter.h"
#include "sdr/objects/Slice.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

constexpr double lowestTuneMHz = 0.003;
constexpr double highestTuneMHz = 512.0;
constexpr double defaultSplitReceiveMHz = 14.2;

struct ModeRow
{
    const char *sliceMode;
    int nativeMode;
};
constexpr ModeRow modeRows[] = {
    {"LSB", 7},  {"USB", 12},  {"CW", 1},   {"AM", 24},  {"DIGU", 13}, {"DIGL", 8},
    {"FM", 18},  {"NFM", 23},  {"DFM", 19}, {"FDV", 53}, {"SAM", 30},  {"RTTY", 34},
};

bool isTransmitting(std::optional<int> interlock)
{
    return interlock == 4 || interlock == 5 || interlock == 9;
}

// The slice's frequency in hertz, read from its text digit by digit.
qint64 hertzOf(const Slice &slice) { return Slice::freqStringToHertz(slice.sliceFrequency().toString()); }

QString transmitFrequencyText(double megahertz) { return QString::asprintf("%.6f", megahertz); }

} // namespace

FlexCommandSet::FlexCommandSet(FlexRadioBinding &binding, Hooks hooks) : m_binding(binding), m_hooks(std::move(hooks))
{
}

FlexRadioPort &FlexCommandSet::port() const { return m_binding.port(); }

void FlexCommandSet::selectModel(int radioType)
{
    m_flex.store(radioType >= firstFlexType && radioType <= lastFlexType);
}

void FlexCommandSet::setCapabilities(const RadioCapabilities &capabilities)
{
    m_secondReceiverSupported.store(capabilities.mSecondReceiverSupported);
    m_alternateVFOReadSupported.store(capabilities.mAlternateVFOReadSupported);
    m_volumeAndSquelchSupported.store(capabilities.mVolumeAndSquelchSupported);
    m_sMeterSupported.store(capabilities.mSMeterSupported);
}

bool FlexCommandSet::canTune(double megahertz) const
{
    return megahertz >= lowestTuneMHz && megahertz <= highestTuneMHz;
}

std::optional<int> FlexCommandSet::nativeModeForSliceMode(const QString &sliceMode)
{
    for (const ModeRow &row : modeRows) {
        if (sliceMode == QLatin1String(row.sliceMode))
            return row.nativeMode;
    }
    return std::nullopt;
}

QString FlexCommandSet::sliceModeForNativeMode(int mode)
{
    for (const ModeRow &row : modeRows) {
        if (row.nativeMode == mode)
            return QString::fromLatin1(row.sliceMode);
    }
    return QStringLiteral("CW");
}

std::uint32_t FlexCommandSet::sMeterForForwardPower(double dbm)
{
    const double watts = std::pow(10.0, (dbm - 30.0) / 10.0);
    const double scaled = watts * 180.0 / 100.0;
    return std::isfinite(scaled) && scaled > 0.0 ? std::uint32_t(std::min(scaled, 4.0e9)) : 0;
}

std::uint32_t FlexCommandSet::sMeterForLevel(double dbm)
{
    return std::uint32_t(std::max(0, RigStatusFunctions::dbmToS(dbm)) * 180 / 18);
}

// ---- Status poll ----

bool FlexCommandSet::getRadioReport(RigReport &report)
{
    if (m_binding.connectionState() != FlexRadioBinding::connectedState) {
        debugLog(QStringLiteral("getRadioReport:Flex Radio not connected"));
        return false;
    }
    if (!port().isOpen()) {
        debugLog(QStringLiteral("getRadioReport:Flex Radio not open"));
        return false;
    }
    report.reportAvailable = true;
    const bool transmitting = isTransmitting(port().interlockState());
    report.RXTX = transmitting ? '1' : '0';
    reportSlices(report, transmitting);
    const qint64 transmit = m_pendingTxCycles.exchange(-1);
    if (transmit >= 0)
        report.txCycles = std::uint64_t(transmit);
    return true;
}

void FlexCommandSet::reportSlices(RigReport &report, bool transmitting)
{
    const FlexRadioBinding::Roles vfos = m_binding.roles();
    if (m_secondReceiverSupported.load())
        report.secondReceiver = m_binding.flexSlices().size() >= 2 ? '1' : '0';
    if (!vfos.active)
        return;
    const Slice &active = *vfos.active;
    if (const std::optional<int> mode = nativeModeForSliceMode(active.sliceMode().toString()))
        report.currentMode = std::uint32_t(*mode);
    report.setRxCycles(std::uint64_t(std::max<qint64>(0, hertzOf(active))));

    // A transmit slice other than the active one is a split, and no
    // transmit slice at all counts as one too.
    const bool split = vfos.transmit != vfos.active;
    report.splitStatus = split ? '1' : '0';
    const std::shared_ptr<Slice> other = split ? vfos.transmit : vfos.alternate;
    if (m_alternateVFOReadSupported.load() && other) {
        const std::uint64_t hertz = std::uint64_t(std::max<qint64>(0, hertzOf(*other)));
        report.setAltCycles(hertz);
        const QByteArray text = QByteArray::number(qulonglong(hertz));
        RigReport::setText(report.altCyclesStr, text.constData(), std::size_t(text.size()));
    }
    report.mFilterHz = std::int32_t(BoxedValue::integer(active.sliceFilterHi()) - BoxedValue::integer(active.sliceFilterLo()));
    if (const std::optional<qint64> power = port().rfPowerLevel())
        report.power = double(*power);
    if (m_volumeAndSquelchSupported.load()) {
        report.volume = std::int32_t(double(BoxedValue::integer(active.sliceAudioLevel())) * 2.55);
        report.squelch = std::int32_t(double(BoxedValue::integer(active.squelchLevel())) * 2.55);
    }
    if (!m_sMeterSupported.load())
        return;
    if (transmitting) {
        if (const std::shared_ptr<Meter> forward = m_binding.meterWithShortName(QStringLiteral("FWDPWR")))
            report.sMeter = sMeterForForwardPower(double(forward->value()));
        return;
    }
    // A reading outside the meter's own range is no reading.
    const std::shared_ptr<Meter> level = active.meterNamed(QStringLiteral("LEVEL"));
    if (level && level->value() >= level->low() && level->value() <= level->high())
        report.sMeter = sMeterForLevel(double(level->value()));
}

// ---- Commands ----

void FlexCommandSet::setModeNumeric(int mode)
{
    if (const std::shared_ptr<Slice> active = m_binding.activeVFO())
        active->setSliceMode(sliceModeForNativeMode(mode));
}

void FlexCommandSet::setHertz(quint64 hertz)
{
    const std::shared_ptr<Slice> active = m_binding.activeVFO();
    if (!active)
        return;
    if (BoxedValue::truth(active->sliceLocked())) {
        debugLog(QStringLiteral("setHertz:VFO is frequency locked."));
        return;
    }
    active->setSliceFrequency(QString::asprintf("%f", double(hertz) / 1.0e6), true);
}

void FlexCommandSet::setVFO(char vfo)
{
    if (m_binding.connectionState() != FlexRadioBinding::connectedState)
        return;
    const qint64 number = vfo - '0';
    for (const std::shared_ptr<Slice> &slice : m_binding.flexSlices()) {
        if (slice->thisSliceNumber() != number)
            continue;
        if (!BoxedValue::truth(slice->sliceActive()))
            slice->setSliceActive(true);
        return;
    }
    debugLog(QStringLiteral("setVFO:couldn't find slice %1").arg(QLatin1Char(vfo)));
}

void FlexCommandSet::setSplit(bool on)
{
    const FlexRadioBinding::Roles vfos = m_binding.roles();
    if (!vfos.active || !vfos.alternate)
        return;
    const bool activeTransmits = BoxedValue::truth(vfos.active->sliceTxEnabled());
    const bool alternateTransmits = BoxedValue::truth(vfos.alternate->sliceTxEnabled());
    if (on) {
        if (activeTransmits)
            vfos.active->setSliceTxEnabled(false);
        if (!alternateTransmits)
            vfos.alternate->setSliceTxEnabled(true);
    } else {
        if (!activeTransmits)
            vfos.active->setSliceTxEnabled(true);
        if (alternateTransmits)
            vfos.alternate->setSliceTxEnabled(false);
    }
}

void FlexCommandSet::setSecondReceiver(bool on)
{
    if (!port().isOpen()) {
        debugLog(QStringLiteral("setSecondReceiver: no flex radio open"));
        return;
    }
    const std::shared_ptr<Slice> alternate = m_binding.alternateVFO();
    if (on && !alternate)
        m_binding.createFlexSlice();
    else if (!on && alternate)
        port().cmdRemoveSlice(int(alternate->thisSliceNumber()));
}

void FlexCommandSet::setRadioVolume(int level)
{
    m_radioVolume.store(63 - level * 64 / 255);
    if (const std::shared_ptr<Slice> active = m_binding.activeVFO())
        active->setSliceAudioLevel(level * 100 / 255);
}

void FlexCommandSet::setRadioSquelch(int level)
{
    m_radioSquelch.store(level * 64 / 255);
    if (const std::shared_ptr<Slice> active = m_binding.activeVFO())
        active->setSquelchLevel(level * 100 / 255);
}

bool FlexCommandSet::setRadioPTT(bool on)
{
    if (!port().isOpen())
        return false;
    port().setTxState(on);
    return true;
}

void FlexCommandSet::startAutoTune()
{
    if (m_flex.load() && port().isOpen())
        port().startAutoTune();
}

// ---- Split with an offset ----

bool FlexCommandSet::setSplitkHz(double kilohertz, quint64, int)
{
    if (!m_flex.load())
        return false;
    setFlexSplitkHz(kilohertz);
    return true;
}

void FlexCommandSet::afterOnMain(double milliseconds, std::function<void()> job) const
{
    const auto delay = std::chrono::milliseconds(qint64(std::ceil(milliseconds)));
    std::weak_ptr<int> alive = m_lifetime;
    auto guarded = [alive, job = std::move(job)] {
        if (alive.lock())
            job();
    };
    if (m_hooks.afterOnMain)
        m_hooks.afterOnMain(delay, std::move(guarded));
    else
        DispatchQueue::main()->after(delay, std::move(guarded));
}

void FlexCommandSet::setFlexSplitkHz(double kilohertz)
{
    m_splitKHz.store(kilohertz);
    if (!port().isOpen() || !std::isfinite(kilohertz))
        return;
    const FlexRadioBinding::Roles vfos = m_binding.roles();
    if (kilohertz == 0.0) {
        if (vfos.active && !BoxedValue::truth(vfos.active->sliceTxEnabled()))
            vfos.active->setSliceTxEnabled(true);
        m_pendingTxCycles.store(0);
        return;
    }
    const double receive = vfos.active ? double(hertzOf(*vfos.active)) / 1.0e6 : defaultSplitReceiveMHz;
    const QString mode = vfos.active ? vfos.active->sliceMode().toString() : QStringLiteral("USB");
    const double transmit = receive + kilohertz / 1000.0;
    const qsizetype known = m_binding.flexSlices().size();
    if (known >= 2) {
        setFlexVFOSplit(receive, transmit, mode);
        return;
    }
    m_binding.createFlexSlice();
    if (known == 0)
        m_binding.createFlexSlice();
    // The radio makes a new slice the active one: the former active slice
    // takes that role back before the split is set on the new one.
    const double delay = std::max(shortestSplitDelayMs, m_hooks.splitDelayMs ? m_hooks.splitDelayMs() : 0.0);
    const std::weak_ptr<Slice> former = vfos.active;
    afterOnMain(delay, [this, former, delay, receive, transmit, mode] {
        if (!port().isOpen()) {
            debugLog(QStringLiteral("setFlexSplitkHz:radio closed before the split was set"));
            return;
        }
        if (const std::shared_ptr<Slice> slice = former.lock())
            slice->setSliceActive(true);
        afterOnMain(delay, [this, receive, transmit, mode] {
            if (!port().isOpen()) {
                debugLog(QStringLiteral("setFlexSplitkHz:radio closed before the split was set"));
                return;
            }
            setFlexVFOSplit(receive, transmit, mode);
        });
    });
}

void FlexCommandSet::setFlexVFOSplit(double receiveMHz, double transmitMHz, const QString &mode)
{
    Q_UNUSED(receiveMHz);
    const FlexRadioBinding::Roles vfos = m_binding.roles();
    if (!vfos.active || !vfos.alternate) {
        debugLog(QStringLiteral("setFlexVFOSplit: 2 Slices (VFOs) are required for split operation"));
        return;
    }
    Slice &alternate = *vfos.alternate;
    const QString frequency = transmitFrequencyText(transmitMHz);
    if (m_hooks.modeFirst && m_hooks.modeFirst()) {
        alternate.setSliceMode(mode);
        alternate.setSliceFrequency(frequency);
    } else {
        alternate.setSliceFrequency(frequency);
        alternate.setSliceMode(mode);
    }
    if (!BoxedValue::truth(alternate.sliceTxEnabled()))
        alternate.setSliceTxEnabled(true);
    m_pendingTxCycles.store(hertzOf(alternate));
}
