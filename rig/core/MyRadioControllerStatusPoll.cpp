#include "rig/core/MyRadioController.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioCWSender.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RigPreferences.h"
#include "rig/core/RigWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

// The frame every status poll runs whatever the radio: the checks and resets
// before the family's own queries, the dispatch on the radio type, and what
// follows a good answer (transmit frequency in split, echo, screen, log).

namespace {

constexpr std::uint64_t vfoLimitHighWhenOpened = 160000000;
constexpr double tciVersionWhenOpened = 2.0;

// The CI-V radios log their echo option with the poll.
bool logsIcomEcho(int radioType) { return (radioType >= 25 && radioType <= 67) || radioType == 145 || radioType == 146; }

void useOtherVfoAsTransmitFrequency(RigReport &report, const RigPollModel &model)
{
    if (report.splitStatus != '1' || !model.capabilities.mAlternateVFOReadSupported)
        return;
    report.txCycles = report.altCycles;
    report.altMHz = double(report.altCycles) / 1.0e6;
    char digits[RigReport::textSize];
    const int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(report.altCycles));
    RigReport::setText(report.altCyclesStr, digits, std::size_t(std::max(length, 0)));
}

} // namespace

// The status poll's steps.
class MyRadioController::StatusPollSteps {
public:
    static void resetReportWhileJustOpened(MyRadioController &rig, RigReport &report);
    static DecodeResult decodeStatus(MyRadioController &rig, int radioType, RigReport &report);
    static void echoPolledFrequency(MyRadioController &rig, const RigReport &report);
    static void showPolledReport(MyRadioController &rig, const RigReport &report);
    static void logPoll(const MyRadioController &rig, const RigReport &report, const PollModel &model, double elapsedMs,
                        int bytesRead);
};

bool MyRadioController::getRadioReport(RigReport &report)
{
    report.reportAvailable = false;
    link().resetBytesReadInPoll();
    if (!portIsOpen()) {
        debugLog(QStringLiteral("getRadioReport:Radio Serial Port port closed"));
        return false;
    }
    const auto started = std::chrono::steady_clock::now();
    m_poll.pollInProgress = true;
    if (m_connection._radioJustOpened.load())
        StatusPollSteps::resetReportWhileJustOpened(*this, report);
    link().readUnsolicited();
    const PollModel model = pollModel();
    if (StatusPollSteps::decodeStatus(*this, model.radioType, report) == DecodeResult::EndedPoll) {
        m_poll.pollInProgress = false;
        publishReport();
        return false;
    }
    // The Elecraft radios hold the CW they decoded until it is read.
    if (RadioCWSender::readsDecodedText(model.radioType))
        checkK3Buffer();
    m_poll.pollInProgress = false;
    const double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const QString duration = QString::asprintf("%0.2f ms", elapsedMs);
    onMain([this, duration] { m_window->showPollDuration(duration); });
    if (report.reportAvailable) {
        useOtherVfoAsTransmitFrequency(report, model);
        StatusPollSteps::echoPolledFrequency(*this, report);
    }
    const int bytesRead = link().totalBytesReadInPoll();
    if (debug() && bytesRead > 0)
        StatusPollSteps::logPoll(*this, report, model, elapsedMs, bytesRead);
    if (report.reportAvailable)
        ++report.report_number;
    // Readers get this poll's record whole, the screen update included.
    if (&report == &m_poll.report)
        publishReport();
    if (report.reportAvailable)
        StatusPollSteps::showPolledReport(*this, report);
    return report.reportAvailable;
}

// Until the radio first answers, what the last radio said must not show.
void MyRadioController::StatusPollSteps::resetReportWhileJustOpened(MyRadioController &rig, RigReport &report)
{
    report.sMeter = 0;
    report.power = 0.0;
    report.volume = -1;
    report.squelch = -1;
    report.mFilterHz = 0;
    report.txFilterHz = 0;
    report.currentMode = 1; // CW
    report.txMode = 1;
    report.VFONumber = '0';
    report.vfo_limit_low = 0;
    report.vfo_limit_high = vfoLimitHighWhenOpened;
    report.radioReady = 0;
    report.rigctl_vfo_opt = 0;
    report.pan_center_frequency = 0;
    report.filter_tuning_a = 0;
    report.filter_tuning_b = 0;
    report.tciProtocolReceived = 0;
    report.tciProtocolVersion = tciVersionWhenOpened;
    report.tciProgramName[0] = 0;
    report.secondReceiver = '0';
    rig.m_connection._sunCanClear = false;
}

// The command set speaks the selected model's family; separators and types
// past the list have no decoder, nor do families whose driver is not here.
MyRadioController::DecodeResult MyRadioController::StatusPollSteps::decodeStatus(MyRadioController &rig, int radioType,
                                                                                 RigReport &report)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    if (!model || model->family == RadioFamily::Separator || !rig.commands().pollsSelectedModel())
        return DecodeResult::NoAnswer;
    if (rig.commands().getRadioReport(report)) {
        report.reportAvailable = true;
        return DecodeResult::Answered;
    }
    // A reply that is not a status line ends the poll through the frame.
    if (rig.commands().answeredWithoutStatus())
        return DecodeResult::NoAnswer;
    // The Kenwood decoder ends a poll whose status query failed itself: the
    // timing of the last good poll stays on the screen.
    return model->family == RadioFamily::KenwoodAscii ? DecodeResult::EndedPoll : DecodeResult::NoAnswer;
}


// The echo follows the frequency the radio transmits on.
void MyRadioController::StatusPollSteps::echoPolledFrequency(MyRadioController &rig, const RigReport &report)
{
    QString format;
    {
        std::lock_guard lock(rig.m_connection.echoMutex);
        format = rig.m_connection.echoFormat;
    }
    if (format.isEmpty() || format == QLatin1String("Off") || !rig.link().echoPortIsOpen())
        return;
    rig.echoFrequency(report.splitStatus == '1' ? report.txCycles : report.rxCycles, int(report.currentMode), false);
}

void MyRadioController::StatusPollSteps::showPolledReport(MyRadioController &rig, const RigReport &report)
{
    const bool secondReceiverOn = report.secondReceiver == '1';
    rig.onMain([&rig = rig, secondReceiverOn] {
        rig.m_window->showSecondReceiver(rig.m_lamps.value(secondReceiverOn ? QStringLiteral("green_ball")
                                                                     : QStringLiteral("gray_ball")));
        if (!(rig.m_services.showingStoredQso && rig.m_services.showingStoredQso()))
            rig.updateScreenWithRadioReport();
    });
}

void MyRadioController::StatusPollSteps::logPoll(const MyRadioController &rig, const RigReport &report,
                                                 const PollModel &model, double elapsedMs, int bytesRead)
{
    const QString via = RigPreferences::portTypeTitle(model.portType);
    const double splitDelayMs = rig.tuneSettings().splitDelayMs;
    if (logsIcomEcho(model.radioType))
        debugLog(QString::asprintf("poll: %s via %s, elapsed:%0.2f ms, poll:%d bytesRead, echo:%s, Split Delay:%0.1f ms "
                                   "error:%0.1f %%",
                                   qPrintable(model.name), qPrintable(via), elapsedMs, bytesRead,
                                   model.requiresIcomEcho ? "YES" : "NO", splitDelayMs, rig.m_poll.poll_error_rate.load()));
    else
        debugLog(QString::asprintf("poll: %s via %s, elapsed:%0.2f ms, poll:%d bytesRead, Split Delay:%0.1f ms "
                                   "error:%0.1f %%",
                                   qPrintable(model.name), qPrintable(via), elapsedMs, bytesRead, splitDelayMs,
                                   rig.m_poll.poll_error_rate.load()));
    debugLog(QString::asprintf(" RX:%g MHz, TX:%g MHz, Mode:%s, Split:%g kHz, VFO:%c, 2ndRx:%c SMeter:%lu, tx:%c, "
                               "power:%0.1f Watts, atmf:[%d]\n.",
                               double(report.rxCycles) / 1.0e6, double(report.txCycles) / 1.0e6,
                               qPrintable(rig.modeToString(int(report.currentMode))), rig.m_poll.mSplitKHz.load(),
                               report.VFONumber ? report.VFONumber : ' ',
                               report.secondReceiver ? report.secondReceiver : ' ', (unsigned long)report.sMeter,
                               report.RXTX ? report.RXTX : ' ', report.power, int(rig.tuneSettings().modeFirst)));
}

// What the command server and the facade ask: the record as last polled,
// without polling or waiting.
int MyRadioController::radioInSplit() const
{
    if (!portIsOpen()) {
        debugLog(QStringLiteral("radioInSplit:radio port not open"));
        return 0;
    }
    const int split = radioReport().splitStatus == '1' ? 1 : 0;
    if (debug())
        debugLog(QStringLiteral("radioInSplit:[%1]").arg(split));
    return split;
}

int MyRadioController::radioInTransmit() const
{
    if (!portIsOpen()) {
        debugLog(QStringLiteral("radioInTransmit:radio port not open"));
        return 0;
    }
    const int transmitting = radioReport().RXTX == '1' ? 1 : 0;
    if (debug())
        debugLog(QStringLiteral("radioInTransmit:[%1]").arg(transmitting));
    return transmitting;
}
