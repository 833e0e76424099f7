/*
 * Carries out radio operations over Icom's CI-V protocol: IcomFrames builds a command body, send()
 * wraps it with the radio's address, and the reply is read before the next command goes out.
 * Replies land in the shared mBuffer, so a caller must take what it needs before the next read.
 * selectModel decides through m_icom whether the frequency, mode and VFO setters act at all. The
 * model, the capabilities and the filter numbers are kept under m_mutex and handed out as copies,
 * so the lock is not held during serial traffic.
 */
#include "rig/serial/IcomCommandSet.h"

#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/Preferences.h"
#include "rig/core/RadioModeNames.h"
#include "rig/core/RadioModelTable.h"
#include "rig/core/RadioTuningRange.h"
#include "rig/serial/ByteStrings.h"
#include "rig/serial/IcomFilterWidths.h"
#include "rig/serial/SerialRadioPort.h"
#include "rig/serial/SerialTiming.h"

#include <cerrno>

namespace {

constexpr std::uint8_t readFrequency = 0x03;
constexpr std::uint8_t readOtherVfo = 0x25;
// Two FE bytes, two addresses, the result byte and the closing FD.
constexpr std::uint8_t acknowledgementLength = 6;

} // namespace

IcomCommandSet::IcomCommandSet(SerialRadioPort &port, std::function<std::uint64_t()> modesSupported)
    : m_port(port), m_modesSupported(std::move(modesSupported))
{
    readIcomFilterWidths();
}

void IcomCommandSet::readIcomFilterWidths()
{
    // The stored widths are read before the lock is taken, so other threads never wait for that.
    const IcomFrames::FilterNumbers filters = IcomFilterWidths::readIcomFilterWidths(debug());
    std::lock_guard lock(m_mutex);
    m_filters = filters;
}

IcomFrames::FilterNumbers IcomCommandSet::filterNumbers() const
{
    std::lock_guard lock(m_mutex);
    return m_filters;
}

void IcomCommandSet::selectModel(int radioType)
{
    const std::optional<RadioModel> item = RadioModelTable::model(radioType);
    // A type missing from the model table counts as not Icom, which turns the guarded setters into
    // no-ops.
    m_icom = item && item->family == RadioFamily::IcomCIV;
    {
        // Model and capabilities change under one lock, so no reader meets a half-replaced value.
        std::lock_guard lock(m_mutex);
        m_model = IcomModel::forType(radioType);
        m_capabilities = RadioCapabilities::forType(radioType);
    }
    // The preference is read here on model selection rather than with each mode command, and
    // counts as on when it was never set.
    m_sendFilterWidthWithMode = Preferences().boolValue(QStringLiteral("send_icom_filter_width_state"), true);
}

void IcomCommandSet::setCapabilities(const RadioCapabilities &capabilities)
{
    std::lock_guard lock(m_mutex);
    m_capabilities = capabilities;
}

bool IcomCommandSet::debug() const { return m_port.settings().debug; }

IcomModel IcomCommandSet::model() const
{
    std::lock_guard lock(m_mutex);
    return m_model;
}

RadioCapabilities IcomCommandSet::capabilities() const
{
    std::lock_guard lock(m_mutex);
    return m_capabilities;
}

std::uint8_t IcomCommandSet::address() const { return m_port.settings().icomAddress; }

bool IcomCommandSet::radioHasMode(int mode) const
{
    // Without a callback for the supported modes, no mode counts as present.
    return m_modesSupported && RadioModeNames::maskHasMode(m_modesSupported(), mode);
}

// An empty body means there is nothing to say to this radio: nothing is sent and an empty frame is
// returned. Otherwise the frame comes back so that ask can hand it to the reply check.
PString IcomCommandSet::send(const QByteArray &body)
{
    if (body.isEmpty())
        return {};
    const PString frame = IcomFrames::frame(address(), body);
    // errno is copied at once, before a later call can overwrite it.
    if (!m_port.sendIcomRadioCommand(frame))
        m_lastError = errno;
    return frame;
}

// When this returns true, mBuffer holds the checked reply and the caller may pick its fields by
// index.
bool IcomCommandSet::ask(const QByteArray &body, std::uint8_t command, int length)
{
    const PString frame = send(body);
    return m_port.readAndCheckIcomFlag(frame, mBuffer, command, length, ReadTimeout::halfSecond);
}

void IcomCommandSet::readAcknowledgement(int length)
{
    m_port.readRadioResponse(mBuffer, length, ReadTimeout::halfSecond);
}

bool IcomCommandSet::icomCheckResponse()
{
    const int count = m_port.readRadioResponse(mBuffer, acknowledgementLength, ReadTimeout::halfSecond);
    // The length is tested first, so byte 4 is looked at only in a complete acknowledgement.
    if (count < acknowledgementLength) {
        debugLog(QStringLiteral("icomCheckResponse:Response Error, expected:6 received:%1 bytes").arg(count));
        return false;
    }
    if (mBuffer.at(4) != IcomFrames::acknowledged) {
        debugLog(QStringLiteral("icomCheckResponse:Error:[%1] ")
                     .arg(QString::fromLatin1(ByteStrings::hexPString(mBuffer))));
        return false;
    }
    return true;
}

// A reply has five bytes before the frequency and the closing FD after it, so its length less 6 is
// the number of BCD bytes: 11 bytes carry 5. 0 means that no frequency was obtained.
std::uint64_t IcomCommandSet::icomGetFrequency()
{
    const IcomModel radio = model();
    const QByteArray query(1, char(readFrequency));
    if (ask(query, readFrequency, radio.frequencyReply))
        return IcomFrames::frequencyAt(mBuffer, 5, radio.frequencyReply - 6);
    // Only the IC-905 gets a second attempt, as its replies can be longer than the model's usual
    // length.
    if (!radio.isIC905())
        return 0;
    // Above 10 GHz the IC-905 answers with a sixth BCD byte.
    m_port.readUnsolicited();
    if (ask(query, readFrequency, 12))
        return IcomFrames::frequencyAt(mBuffer, 5, 6);
    return 0;
}

std::uint64_t IcomCommandSet::icomGetAlternateVFO(const RigReport &report)
{
    std::uint64_t hertz = 0;
    // The 01 after the command byte moves the frequency to index 6: six bytes, five of BCD and FD
    // make 12. Without a valid reply the result is 0.
    if (ask(QByteArray::fromHex("2501"), readOtherVfo, 12))
        hertz = IcomFrames::frequencyAt(mBuffer, 6, 5);
    if (debug())
        debugLog(QString::asprintf("icomGetAlternateVFO:0x2501:%g MHz", report.altMHz));
    return hertz;
}

// False has two meanings: byte 6 was 01, or no valid reply came.
bool IcomCommandSet::icomMainBand()
{
    return ask(QByteArray::fromHex("07D2"), IcomFrames::selectVfoOrBand, 8) && mBuffer.at(6) != 0x01;
}

void IcomCommandSet::setHertz(quint64 hertz)
{
    if (!m_icom.load())
        return;
    const IcomModel radio = model();
    const std::optional<QByteArray> body = IcomFrames::setFrequency(radio, hertz);
    // A frequency that does not fit is refused as a whole, since cut-off digits would tune the
    // radio somewhere else.
    if (!body) {
        debugLog(QStringLiteral("setHertz:[%1] Hz does not fit the radio's frequency bytes, not sent").arg(hertz));
        return;
    }
    send(*body);
    // After a six-byte frequency the radio's reply is a byte longer.
    readAcknowledgement(body->size() == 7 ? 7 : acknowledgementLength);
}

void IcomCommandSet::setModeNumeric(int mode)
{
    if (!m_icom.load())
        return;
    const bool withFilter = m_sendFilterWidthWithMode.load();
    const IcomFrames::FilterNumbers filters = filterNumbers();
    // The mode is checked against the table's size before it is used as an index; a mode outside
    // it is logged with width 0.
    if (debug())
        debugLog(QString::asprintf("RadioController:setModeNumeric:[%d] [%s] _sendIcomFilterWidthWithMode:[%s] width:[%02d]",
                                   mode, qPrintable(RadioModeNames::modeToString(mode)), withFilter ? "YES" : "NO",
                                   mode >= 0 && mode < IcomFrames::filterSlots ? int(filters[std::size_t(mode)]) : 0));
    const QList<QByteArray> bodies =
        IcomFrames::setMode(model(), mode, [this](int n) { return radioHasMode(n); }, filters, withFilter);
    // A mode may need several frames. Each one's reply is read before the next frame is sent, so
    // replies do not pile up and get taken for later ones.
    for (const QByteArray &body : bodies) {
        send(body);
        readAcknowledgement();
    }
}

void IcomCommandSet::setVFO(char vfo)
{
    if (!m_icom.load())
        return;
    const QByteArray body = IcomFrames::selectVfo(model(), vfo);
    // An empty body means that the model has no command for this VFO, so there is no reply to wait
    // for either.
    if (body.isEmpty())
        return;
    send(body);
    readAcknowledgement();
}

void IcomCommandSet::setSplit(bool on)
{
    if (!m_icom.load() || !model().split)
        return;
    send(QByteArray::fromHex(on ? "0F01" : "0F00"));
    readAcknowledgement();
}

void IcomCommandSet::setSecondReceiver(bool on)
{
    if (!m_icom.load() || !model().hasSecondReceiver())
        return;
    send(QByteArray::fromHex(on ? "07C201" : "07C200"));
    readAcknowledgement();
}

void IcomCommandSet::setRadioVolume(int level)
{
    if (!m_icom.load() || !model().volumeAndSquelch)
        return;
    send(QByteArray::fromHex("1401") + IcomFrames::levelBytes(level));
    // The reply is left to readUnsolicited here instead of being read as a six-byte
    // acknowledgement.
    m_port.readUnsolicited();
}

void IcomCommandSet::setRadioSquelch(int level)
{
    if (!m_icom.load() || !model().volumeAndSquelch)
        return;
    send(QByteArray::fromHex("1403") + IcomFrames::levelBytes(level));
    m_port.readUnsolicited();
}

bool IcomCommandSet::canTune(double megahertz) const
{
    const IcomModel radio = model();
    // The model's own ceiling is applied first and can only refuse; below it, or for an unknown
    // model, RadioTuningRange decides.
    if (radio.known && megahertz * 1.0e6 > double(radio.highestHertz()))
        return false;
    return RadioTuningRange::canTune(radio.radioType, megahertz, 0, 0, debug());
}

// Both frames carry one moment: from second 51 on that is the next whole
// minute, so near midnight the time and the date turn over together.
void IcomCommandSet::setTime(bool local)
{
    const IcomModel radio = model();
    if (!m_icom.load() || !radio.clockTime) {
        debugLog(QStringLiteral("setTime:this radio's clock is not set"));
        return;
    }
    const QDateTime now = local ? Clock::nowUtc().toLocalTime() : Clock::nowUtc();
    if (debug())
        debugLog(QString::asprintf("icomSetTime:%02d:%02d:%02d", now.time().hour(), now.time().minute(),
                                   now.time().second()));
    const QDateTime moment = IcomFrames::clockMoment(now);
    icomSetTime(*radio.clockTime, moment);
    // Some models have a time setting but no date setting; for them only the time is sent.
    if (radio.clockDate)
        icomSetDate(*radio.clockDate, moment);
}

void IcomCommandSet::icomSetTime(IcomModel::Setting setting, const QDateTime &moment)
{
    send(IcomFrames::setTime(setting, moment.time()));
    // A refused time is logged in any case, a successful one only with debug on.
    if (!icomCheckResponse())
        debugLog(QStringLiteral("icomSetTime:Error"));
    else if (debug())
        debugLog(QString::asprintf("icomSetTime:%02d:%02d", moment.time().hour(), moment.time().minute()));
}

void IcomCommandSet::icomSetDate(IcomModel::Setting setting, const QDateTime &moment)
{
    const QDate date = moment.date();
    send(IcomFrames::setDate(setting, date));
    // The response is read even when nothing will be logged, because an unread acknowledgement
    // would be taken for the reply to the next command.
    const bool good = icomCheckResponse();
    if (!debug())
        return;
    if (good)
        debugLog(QString::asprintf("icomSetDate:%04d %02d %02d", date.year(), date.month(), date.day()));
    else
        debugLog(QStringLiteral("icomSetDate:Error"));
}

// Neither m_icom nor the model is consulted here, so the caller must know that the radio takes a
// split offset.
void IcomCommandSet::setIcomSplitOffset(double kilohertz)
{
    if (debug())
        debugLog(QString::asprintf("setIcomSplitOffset:khzSplit:[%f]", kilohertz));
    send(IcomFrames::splitOffset(kilohertz));
    readAcknowledgement();
}

// Modes beyond the table are ignored. An unchanged number returns early, so repeated reports of
// the same filter cause no saving.
void IcomCommandSet::storeFilter(std::uint32_t mode, std::uint8_t filter)
{
    if (mode >= std::uint32_t(IcomFrames::filterSlots))
        return;
    IcomFrames::FilterNumbers filters;
    {
        std::lock_guard lock(m_mutex);
        if (m_filters[mode] == filter)
            return;
        m_filters[mode] = filter;
        // The whole table is copied under the lock and saved after its release, so other threads
        // do not wait for the saving.
        filters = m_filters;
    }
    IcomFilterWidths::saveIcomFilterWidths(filters, debug());
}

std::optional<std::uint8_t> IcomCommandSet::defaultAddress(int radioType) const
{
    const IcomModel radio = IcomModel::forType(radioType);
    // Only a known model has a default address; for others there is none, rather than a zero that
    // could pass for one.
    return radio.known ? std::optional<std::uint8_t>(radio.address) : std::nullopt;
}

// The bytes go out exactly as given: no FE FE, address or FD is added, so the caller must supply
// the complete frame.
void IcomCommandSet::sendRaw(const QByteArray &bytes)
{
    if (!m_port.sendRadioCommand(PString::fromBytes(bytes)))
        m_lastError = errno;
    m_port.readUnsolicited();
}
