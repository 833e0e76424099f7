/*
 * Drives a router's WinKeyer and control channels and handles what the WinKeyer sends back.
 * Methods that reach the device load the channels pointer once, work with that local copy, and do
 * nothing on the device when it is null. CW text is encoded, checked and written as one batch; a
 * refused batch ends in routerKeyingStopped(), which also cancels the keyer. Band data goes out
 * from updateMKII(), built from the poll's report.
 */
#include "rig/core/MyRadioController.h"

#include "core/BandPlanLookup.h"
#include "platform/DebugLog.h"
#include "rig/core/RouterBandData.h"
#include "rig/core/RouterChannels.h"
#include "rig/keyer/CwKeyer.h"
#include "rig/keyer/WinKeyerProtocol.h"

#include <QColor>

// The port router's channels beyond the radio's own: CW through the
// device's WinKeyer (method 3), its speed pot, and the band data its band
// decoder reads on the control channel.

void MyRadioController::sendRouterCW(const QString &text)
{
    const WinKeyerProtocol::EncodedText encoded = WinKeyerProtocol::encodeText(text);
    // Nothing is written for an empty text, so no idle report would follow to end the batch; it is
    // ended here instead.
    if (encoded.error == WinKeyerProtocol::TextError::Empty) {
        cwSending(false);
        return;
    }
    if (encoded.error == WinKeyerProtocol::TextError::TooLong) {
        debugLog(QStringLiteral("sendK1EL buffer overrun [%1] chars:[%2]").arg(text.size()).arg(text));
        routerKeyingStopped(tr("more than %1 characters at once").arg(WinKeyerProtocol::maxTextLength), text);
        return;
    }
    const QByteArray &bytes = encoded.bytes;
    const QString dump = WinKeyerProtocol::hexDump(bytes);
    RouterChannels *channels = m_routerChannels.load();
    // The descriptor serves only the log lines; -1 stands for no channels at all.
    const int fd = channels ? channels->winkeyWriteDescriptor() : -1;
    if (!channels || !channels->winkeyChannelOpen()) {
        debugLog(QStringLiteral("sendK1EL PTT port:[%1] is not open, Cannot send [%2] chars:[%3] %4Hex")
                     .arg(fd)
                     .arg(bytes.size())
                     .arg(QString::fromUtf8(bytes), dump));
        routerKeyingStopped(tr("the router's WinKey channel is not open"), text);
        return;
    }
    debugLog(QStringLiteral("sendK1EL port:[%1] %2 chars:[%3] %4Hex")
                 .arg(fd)
                 .arg(bytes.size())
                 .arg(QString::fromUtf8(bytes), dump));
    // The batch ends when the WinKeyer reports itself idle again.
    if (!channels->writeWinkey(bytes))
        routerKeyingStopped(tr("the router's WinKey channel failed"), text);
}

// Keying stops rather than dropping batch after batch; the operator sees
// what was not sent, the batch and what waited behind it.
void MyRadioController::routerKeyingStopped(const QString &reason, const QString &batch)
{
    // The queued text is collected before cancelCW() runs, so the message can still show it after
    // the refused batch.
    const QString unsent = batch + m_keyer->queuedText();
    debugLog(QStringLiteral("sendRouterCW: keying stopped: %1; not sent:[%2]").arg(reason, unsent));
    appendStatusString(tr("\nCW stopped: %1. Not sent: %2\n").arg(reason, unsent), QColor(Qt::red), true);
    m_keyer->cancelCW();
}

void MyRadioController::routerSpeedPotExchange()
{
    // The job runs later on the CW queue, so it checks the weak pointer before touching the
    // controller, and loads the channels only then.
    std::weak_ptr<int> alive = m_lifetime;
    m_queues.sendCW->async([this, alive] {
        if (!alive.lock())
            return;
        if (RouterChannels *channels = m_routerChannels.load())
            channels->requestSpeedPot();
    });
}

void MyRadioController::clearRouterWinKeyerBuffer()
{
    RouterChannels *channels = m_routerChannels.load();
    if (channels && channels->winkeyChannelOpen())
        channels->writeWinkey(WinKeyerProtocol::clearBuffer());
}

void MyRadioController::routerSpeedPotMoved(int wordsPerMinute)
{
    // The new speed is stored before applyKeyerSettings() runs, both on the main thread.
    onMain([this, wordsPerMinute] {
        m_prefs.set(QStringLiteral("cw_speed"), wordsPerMinute);
        applyKeyerSettings();
    });
}

void MyRadioController::routerWinkeyEcho(char character)
{
    appendStatusString(QString(QLatin1Char(character)), QColor(), true);
}

bool MyRadioController::routerBandDecodingOn() const
{
    RouterChannels *channels = m_routerChannels.load();
    return channels && channels->bandDecodingEnabled() && pollModel().portType == RigPreferences::Router;
}

int MyRadioController::yaesuBandData(double megahertz) const
{
    // Without an installed band plan the band number is 0, and bandCode() is still asked.
    const BandPlanLookup *plan = BandPlanLookup::installed();
    return RouterBandData::bandCode(plan ? plan->frequencyToBandNumeric(megahertz) : 0);
}

// Runs inside the poll, which owns the report; the device wants 3 ms
// between frames.
void MyRadioController::updateMKII()
{
    RouterChannels *channels = m_routerChannels.load();
    if (!channels || !channels->controlChannelOpen())
        return;
    const double rxMHz = double(m_poll.report.rxCycles) / 1.0e6;
    // Without split the transmit frequency is the receive one: rxCycles 14025000 gives 14.025 MHz
    // for both.
    const double txMHz = double(m_poll.report.splitStatus == '1' ? m_poll.report.txCycles : m_poll.report.rxCycles) / 1.0e6;
    bool first = true;
    for (const RouterBandData::Frame &frame :
         RouterBandData::frames(m_poll.report, yaesuBandData(rxMHz), yaesuBandData(txMHz))) {
        // The pause is in seconds and comes before each frame but the first, so three frames take
        // two pauses and none trails the last.
        if (!first)
            pause(0.003);
        first = false;
        if (debug())
            debugLog(QStringLiteral("updateMKII:%1:[ %2]").arg(QLatin1String(frame.label), WinKeyerProtocol::hexDump(frame.bytes)));
        // A failed write abandons the remaining frames of this round.
        if (!channels->writeControl(frame.bytes))
            return;
    }
}
