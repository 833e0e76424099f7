/*
 * Forwards each call to the radio the shared SDR connection holds at that moment, and answers
 * empty, false or none when it holds none. No radio is cached: radio() fetches a shared pointer,
 * the method tests it, and then works through that one copy. Names and the description come from
 * the radio's instance record, meters from its stream tables, and commands go straight to the
 * radio object.
 */
#include "rig/flex/RadioFlexPort.h"

#include "platform/Clock.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/objects/Meter.h"
#include "sdr/objects/Slice.h"
#include "sdr/radio/FlexRadioConnection.h"
#include "sdr/radio/Radio.h"
#include "sdr/radio/RadioInstance.h"

#include <QDateTime>
#include <QLocale>

namespace {

QString instanceName(const std::shared_ptr<RadioInstance> &instance)
{
    // A missing instance and an instance without a name both give an empty string, so callers
    // can't tell them apart.
    return instance ? instance->name.value_or(QString()) : QString();
}

} // namespace

RadioFlexPort::RadioFlexPort(std::shared_ptr<FlexRadioConnection> connection) : m_connection(std::move(connection)) {}

// A null connection counts as no open radio. The returned shared pointer keeps the radio object
// alive for the caller's whole call, even if the connection lets go of it meanwhile, so hold the
// result in a local rather than calling radio() again between test and use.
std::shared_ptr<Radio> RadioFlexPort::radio() const { return m_connection ? m_connection->openRadio() : nullptr; }

bool RadioFlexPort::isOpen() const { return radio() != nullptr; }

QString RadioFlexPort::radioName() const
{
    const std::shared_ptr<Radio> open = radio();
    return open ? instanceName(open->radioInstance()) : QString();
}

QString RadioFlexPort::radioNameOf(const Slice &slice) const
{
    // The slice's own radio is asked, not the open one, so a slice left from an earlier radio
    // still names its true owner. The cast yields null when the slice has no radio or holds
    // another type, and the name is then empty.
    const auto owner = std::dynamic_pointer_cast<Radio>(slice.radio());
    return owner ? instanceName(owner->radioInstance()) : QString();
}

bool RadioFlexPort::supportsMultiFlex() const
{
    const std::shared_ptr<Radio> open = radio();
    return open && open->radioInstance() && open->radioInstance()->supportsMultiFlex;
}

QString RadioFlexPort::description() const
{
    const std::shared_ptr<Radio> open = radio();
    const std::shared_ptr<RadioInstance> instance = open ? open->radioInstance() : nullptr;
    if (!instance)
        return QStringLiteral("radioInstance is nil");
    const qint64 seen = instance->lastSeenMSecs();
    // A last-seen time of zero or less means none was recorded; the present time is shown then
    // instead of a date in 1970.
    const QDateTime lastSeen = QDateTime::fromMSecsSinceEpoch(seen > 0 ? seen : Clock::nowMSecsSinceEpoch());
    // The placeholders fill from the lowest number up: the address takes %1, the port %2, the
    // seven strings %3 to %9 in argument order, and the date %10. A new row needs its argument at
    // the matching place in this chain.
    return QStringLiteral("Radio ip: \t%1\nPort:     \t%2\nModel:    \t%3\nSerial:   \t%4\nName:     \t%5\n"
                          "Call:     \t%6\ndpVers:   \t%7\nVersion:  \t%8\nStatus:   \t%9\nLast seen:\t%10")
        .arg(instance->ipAddress.value_or(QString()))
        .arg(instance->port.value_or(0))
        .arg(instance->model.value_or(QString()), instance->serialNum.value_or(QString()),
             instance->name.value_or(QString()), instance->callsign.value_or(QString()),
             instance->dpVersion.value_or(QString()), instance->version.value_or(QString()),
             instance->status.value_or(QString()))
        .arg(QLocale::c().toString(lastSeen, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QList<Client> RadioFlexPort::guiClients() const
{
    const std::shared_ptr<Radio> open = radio();
    return open ? open->guiClients() : QList<Client>();
}

void RadioFlexPort::setDebugLogLevel(int level)
{
    if (const std::shared_ptr<Radio> open = radio())
        open->setDebugLogLevel(level);
}

void RadioFlexPort::cmdBind(const QString &clientId)
{
    if (const std::shared_ptr<Radio> open = radio())
        open->cmdBind(clientId);
}

void RadioFlexPort::cmdNewSlice()
{
    if (const std::shared_ptr<Radio> open = radio())
        open->cmdNewSlice();
}

void RadioFlexPort::cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode)
{
    if (const std::shared_ptr<Radio> open = radio())
        open->cmdNewSlice(frequency, antenna, mode);
}

void RadioFlexPort::cmdRemoveSlice(int sliceNumber)
{
    if (const std::shared_ptr<Radio> open = radio())
        open->cmdRemoveSlice(sliceNumber);
}

void RadioFlexPort::setTxState(bool transmit)
{
    if (const std::shared_ptr<Radio> open = radio())
        open->setTxState(transmit);
}

void RadioFlexPort::startAutoTune()
{
    const std::shared_ptr<Radio> open = radio();
    if (!open)
        return;
    // A radio that has not yet said whether it has a tuner is handled as having none.
    if (open->atuPresent().value_or(false)) {
        open->cmdSetAtuTune(true);
        return;
    }
    // The bypass goes first, so that the tune carrier that follows runs through the bypassed
    // tuner.
    open->cmdSetBypass();
    open->setTuneEnabled(true);
}

std::optional<int> RadioFlexPort::interlockState() const
{
    const std::shared_ptr<Radio> open = radio();
    // None stands both for no open radio and for a radio that has not reported its state; use
    // isOpen() to tell them apart.
    return open ? open->interlockState() : std::nullopt;
}

std::optional<qint64> RadioFlexPort::rfPowerLevel() const
{
    const std::shared_ptr<Radio> open = radio();
    return open ? open->rfPowerLevel() : std::nullopt;
}

std::shared_ptr<Meter> RadioFlexPort::meterWithShortName(const QString &shortName) const
{
    const std::shared_ptr<Radio> open = radio();
    // An empty name is answered here without a table lookup.
    if (shortName.isEmpty() || !open)
        return nullptr;
    // The cast gives null when the table has no such meter or the entry found is not a Meter, so
    // callers need only one null test.
    return std::dynamic_pointer_cast<Meter>(open->streamTables()->metersByShortName.find(shortName));
}

void RadioFlexPort::cmdSendCwx(const QString &text)
{
    // The text is passed on unchanged; sendRadioCWText has already taken out the line breaks that
    // would split the command.
    if (const std::shared_ptr<Radio> open = radio())
        open->cmdSendCwx(text);
}

void RadioFlexPort::cmdSendWPM(int wordsPerMinute)
{
    if (const std::shared_ptr<Radio> open = radio())
        open->cmdSendWPM(wordsPerMinute);
}

void RadioFlexPort::cmdSendCWXClear()
{
    if (const std::shared_ptr<Radio> open = radio())
        open->cmdSendCWXClear();
}
