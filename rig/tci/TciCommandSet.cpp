/*
 * Turns controller requests into TCI text messages, and the messages the server pushed into a
 * status report. getRadioReport empties the client's queue through the parser, then copies the
 * version, offsets, limits and transmit state into atomics that the setters read without a lock. A
 * setter therefore works from what the last poll left, and selectModel puts several of those
 * values back to their starting state for a new radio. Setters send without waiting for an answer;
 * what the radio made of a message shows in a later poll.
 */
#include "rig/tci/TciCommandSet.h"

#include "platform/DebugLog.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioTuningRange.h"
#include "rig/tci/SunSDRMessage.h"
#include "rig/tci/TciClient.h"
#include "rig/tci/TciModeTables.h"
#include "rig/tci/TciText.h"
#include "core/TextEscaping.h"

#include <cerrno>
#include <cmath>

namespace {

// From 1.7 the channels are tuned directly and the S-meter is pushed.
constexpr double channelTuningVersion = 1.7;

} // namespace

// The parser's callbacks capture this and write to this object, so it must stay at one address
// while the parser lives. Unset hooks are skipped because calling an empty std::function throws.
TciCommandSet::TciCommandSet(TciClient &client, Hooks hooks)
    : m_client(client), m_hooks(std::move(hooks)),
      m_parser(TciReportParser::Hooks{
          [this](const QString &name, const QString &args) { send(name, args); },
          [this](int transceivers) {
              if (m_hooks.transceiverCount)
                  m_hooks.transceiverCount(transceivers);
          },
          [this](int wordsPerMinute) { m_cwSpeedWPM.store(wordsPerMinute); },
          [this](const QString &call) {
              if (m_hooks.lookupCall)
                  m_hooks.lookupCall(call);
          },
          [this] { m_sunCanClear.store(true); },
      })
{
}

// A radio type without a model leaves m_tci false, so pollsSelectedModel says no. Until a poll
// stores the report's values, the limits span 0 to 160 MHz and transmit counts as not enabled.
void TciCommandSet::selectModel(int radioType)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    m_tci.store(model && model->family == RadioFamily::TCI);
    m_radioType.store(radioType);
    m_rx.store(0);
    m_version.store(2.0);
    m_sunCanClear.store(false);
    m_limitLow.store(0);
    m_limitHigh.store(160000000);
    m_txEnable.store(0);
}

void TciCommandSet::setCapabilities(const RadioCapabilities &capabilities)
{
    m_sMeterSupported.store(capabilities.mSMeterSupported);
}

bool TciCommandSet::webSocketConnected() const { return m_client.webSocketConnected(); }

bool TciCommandSet::send(const QString &name, const QString &args) { return m_client.sendWebSocketMessage(name, args); }

void TciCommandSet::sendWebSocketMessage(const QString &name, const QStringList &args)
{
    send(name, args.join(QLatin1Char(',')));
}

// Fails with ENOTCONN when the socket is down. Once connected, the poll succeeds even if the queue
// is empty or its lock timed out; apart from availability and VFO number, the report then keeps
// the values the caller passed in.
bool TciCommandSet::getRadioReport(RigReport &report)
{
    if (!m_client.webSocketConnected()) {
        m_lastError.store(ENOTCONN);
        return false;
    }
    m_lastError.store(0);
    report.reportAvailable = true;
    report.VFONumber = char('0' + std::clamp(rx(), 0, 9));
    if (std::optional<std::vector<SunSDRMessage>> messages = m_client.takeMessages(); messages && !messages->empty()) {
        const TciReportParser::Poll poll{rx(), m_sMeterSupported.load()};
        m_client.addBytesRead(m_parser.parseSunSDRReports(*messages, report, poll));
        TciReportParser::calculateSunSDRFrequencies(report);
    }
    keepForSetters(report);
    // Before 1.7 the S-meter has to be asked for in each poll. The test follows the parsing, so a
    // version that arrived in this poll already decides it.
    if (m_sMeterSupported.load() && report.tciProtocolVersion < channelTuningVersion)
        send(QStringLiteral("rx_smeter"), QStringLiteral("0,0"));
    return true;
}

void TciCommandSet::keepForSetters(const RigReport &report)
{
    m_version.store(report.tciProtocolVersion);
    m_client.setProtocolVersion(report.tciProtocolVersion);
    m_filterTuningA.store(report.filter_tuning_a);
    m_rxCycles.store(report.rxCycles);
    // Anything but '1' is kept as '0', the value setVFO tests before it enables the second
    // receiver.
    m_secondReceiver.store(report.secondReceiver == '1' ? '1' : '0');
    m_txEnable.store(report.tx_enable);
    m_limitLow.store(report.vfo_limit_low);
    m_limitHigh.store(report.vfo_limit_high);
}

void TciCommandSet::setHertz(quint64 hertz)
{
    if (m_version.load() >= channelTuningVersion) {
        send(QStringLiteral("vfo"), QStringLiteral("%1,0,%2").arg(rx()).arg(hertz));
        return;
    }
    // Older protocols tune the transceiver's centre, so the channel's offset comes off first:
    // 14074000 Hz with an offset of 10000 sends 14064000.
    const qint64 centre = qint64(hertz) - m_filterTuningA.load();
    send(QStringLiteral("dds"), QStringLiteral("%1,%2").arg(rx()).arg(centre));
}

void TciCommandSet::setModeNumeric(int mode)
{
    send(QStringLiteral("modulation"),
         QStringLiteral("%1,%2").arg(rx()).arg(TciModeTables::nameForMode(mode, m_radioType.load())));
}

void TciCommandSet::setSplit(bool on)
{
    send(QStringLiteral("split_enable"), QStringLiteral("%1,%2").arg(rx()).arg(TciText::boolText(on)));
}

// A zero offset only ends split: channel B keeps its frequency.
bool TciCommandSet::setSplitkHz(double kilohertz, quint64, int)
{
    // NaN and infinity count as handled with nothing sent, as std::llround has no defined result
    // for them.
    if (!std::isfinite(kilohertz))
        return true;
    const bool on = kilohertz != 0.0;
    // Channel B is tuned before split goes on, so split does not start on its old frequency. Below
    // 1.7 split is switched without sending a frequency.
    if (on && m_version.load() >= channelTuningVersion) {
        // The base is the receive frequency of the last poll: 14074000 Hz and 1.5 kHz give
        // 14075500. The sum is signed, so a large negative offset is caught by the floor of 0
        // instead of wrapping.
        const std::int64_t transmit = std::int64_t(m_rxCycles.load()) + std::llround(1000.0 * kilohertz);
        send(QStringLiteral("vfo"), QStringLiteral("%1,1,%2").arg(rx()).arg(std::max<std::int64_t>(transmit, 0)));
    }
    setSplit(on);
    return true;
}

void TciCommandSet::setVFO(char vfo)
{
    if (vfo < '0' || vfo > '9')
        return;
    // Stored before anything is sent, so setters address the new transceiver at once without
    // waiting for the server.
    m_rx.store(vfo - '0');
    if (vfo == '1' && m_secondReceiver.load() == '0')
        send(QStringLiteral("rx_enable"), QStringLiteral("1,true"));
    // Queries: the server answers with the transceiver's centre and mode.
    send(QStringLiteral("dds"), QString::number(vfo - '0'));
    send(QStringLiteral("modulation"), QString::number(vfo - '0'));
}

void TciCommandSet::setSecondReceiver(bool on)
{
    send(QStringLiteral("rx_enable"), QStringLiteral("1,%1").arg(TciText::boolText(on)));
}

void TciCommandSet::setRadioVolume(int level)
{
    // Level 0 gives -60 and 255 gives 0. The cast cuts toward zero, so 128, which works out at
    // -29.89, is sent as -29.
    send(QStringLiteral("volume"), QString::number(int(double(level) * 0.2352 - 60.0)));
}

void TciCommandSet::setRadioSquelch(int level)
{
    // Same scheme over a wider span: 0 gives -140, 128 gives -69 (from -69.73) and 255 gives 0.
    send(QStringLiteral("sql_level"), QStringLiteral("%1,%2").arg(rx()).arg(int(double(level) * 0.549 - 140.0)));
}

bool TciCommandSet::canTune(double megahertz) const
{
    if (!std::isfinite(megahertz) || megahertz < RadioTuningRange::lowestMegahertz)
        return false;
    // The limits are kept in hertz and both ends count as tunable; with the starting limits 160.1
    // MHz is refused.
    return megahertz >= double(m_limitLow.load()) / 1.0e6 && megahertz <= double(m_limitHigh.load()) / 1.0e6;
}

bool TciCommandSet::setRadioPTT(bool on)
{
    if (m_radioType.load() == expElecColibriType)
        return false;
    // The check applies to keying on alone. Off is sent whatever tx_enable says, so a transmission
    // can still be ended after transmit was disabled. True means the model takes PTT, not that it
    // is transmitting.
    if (on && m_txEnable.load() != '1') {
        debugLog(QStringLiteral("setRadioPTT:!tx_enable"));
        return true;
    }
    send(QStringLiteral("trx"), QStringLiteral("%1,%2").arg(rx()).arg(TciText::boolText(on)));
    return true;
}

void TciCommandSet::sendCWText(const QString &text)
{
    send(QStringLiteral("cw_macros"), QStringLiteral("%1,%2").arg(rx()).arg(TextEscaping::stringByTCIEncoding(text)));
}

void TciCommandSet::setCWSpeed(int wordsPerMinute)
{
    send(QStringLiteral("cw_macros_speed"), QString::number(wordsPerMinute));
}

void TciCommandSet::stopCW() { send(QStringLiteral("cw_macros_stop")); }

QStringList TciCommandSet::transceiverTitles(int transceivers)
{
    QStringList titles;
    // Titles stop at D: a count of 2 gives TRX A and TRX B, 6 gives four titles, and zero or less
    // gives an empty list.
    for (int index = 0; index < std::min(transceivers, 4); ++index)
        titles.append(QStringLiteral("TRX %1").arg(QChar(QLatin1Char('A').unicode() + index)));
    return titles;
}
