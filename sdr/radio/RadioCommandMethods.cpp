// The radio's command vocabulary beyond the settings: GUI client and
// binding, names, panadapters and slices, audio streams, profiles, CW text,
// tuner and amplifier, notch filters and transverters. Each sends on its
// caller's thread through the command channel.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/link/RadioStreamObjects.h"
#include "sdr/link/RadioStreamTables.h"
#include "sdr/link/SdrNotificationCenter.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/StatusKeyWalk.h"

#include <cmath>

namespace {

// Turns calls into command lines for the radio and passes them to commandToRadio, often with a
// Radio method that is to receive the reply. They do not wait for that reply, so a return from
// them says nothing about the radio's answer. Methods that also post a notification for a profile
// check refusesCommand first, since a refused command must not be announced. The client, amplifier
// and transverter records are read and replaced under m_recordsMutex, and readers get copies that
// they can use without the lock.
QString withoutStars(const QString &name)
{
    QString cleaned = name;
    cleaned.remove(QLatin1Char('*'));
    return cleaned;
}

// printf's "%g": six significant digits, no trailing zeros.
QString shortNumber(double value) { return QString::number(value, 'g', 6); }

// The profile notifications carry the profile's name as their object.
void postNamed(const QString &notification, const QString &name)
{
    SdrNotificationCenter::defaultCenter().post({notification, name, {}});
}

// Both bounds are themselves allowed. They are in the unit of TNF::width, and saveTNF checks
// against them before it sends a width.
constexpr double tnfWidthLowest = 0.000005;
constexpr double tnfWidthHighest = 0.006;
// The search in xvtrForFrequency starts from this distance, so a transverter this far away or
// farther is never returned.
constexpr double xvtrNearestLimit = 100000.0;

} // namespace

// GUI client, binding and subscriptions.

void Radio::connectAsGui(const QString &clientId)
{
    // Set at once on the caller's thread, ahead of the queued command, so the flag is already true
    // when the reply arrives.
    storeIsGui(true);
    // With no id the bare command is sent, without a trailing space.
    const QString command = clientId.isEmpty() ? QStringLiteral("client gui") : QStringLiteral("client gui ") + clientId;
    // The queued step holds the radio weakly: waiting in the queue does not keep it alive, and if
    // it is gone by then nothing is sent.
    const std::weak_ptr<Radio> weak = weak_from_this();
    m_radioRunQueue->async([weak, command] {
        const std::shared_ptr<Radio> radio = weak.lock();
        if (!radio)
            return;
        if (radio->debugLogLevel() >= traceLogLevel)
            debugLog(QStringLiteral("connectAsGui:cmd:[%1]").arg(command));
        radio->commandToRadio(command, &Radio::isGuiCallback);
    });
}

void Radio::cmdBind(const QString &clientId)
{
    const QString command = QStringLiteral("client bind client_id=") + clientId;
    debugLog(QStringLiteral("cmdBind:cmd:[%1]").arg(command));
    commandToRadio(command, &Radio::radioBindCallback);
}

// Only an absent handle gives the bare "client disconnect". An empty string counts as a handle and
// leaves the command with a trailing space, so callers without a handle should pass nullopt.
void Radio::disconnectClientByHandle(const std::optional<QString> &handle)
{
    const QString command = handle ? QStringLiteral("client disconnect ") + *handle : QStringLiteral("client disconnect");
    debugLog(QStringLiteral("Radio:disconnectClientByHandle:cmd:[%1]").arg(command));
    commandToRadio(command, &Radio::disconnectChangeCallback);
}

// The name runs unquoted to the end of the command, spaces included. A name with a line break or
// NUL is refused by commandToRadio.
void Radio::cmdSetStationName(const QString &name)
{
    const QString command = QStringLiteral("client station ") + name;
    debugLog(QStringLiteral("cmdSetStationName:cmd:[%1]").arg(command));
    commandToRadio(command, &Radio::stationNameCallback);
}

void Radio::cmdRadioMTUCommand(int mtu)
{
    const QString command = QStringLiteral("client set enforce_network_mtu=%1").arg(mtu);
    debugLog(QStringLiteral("cmdRadioMTUCommand:cmd:[%1]").arg(command));
    commandToRadio(command, &Radio::networkMTUCallBack);
}

// Sent without a reply method, so nothing here learns whether the radio accepted the subscription.
void Radio::subscribe(const QString &subscription) { commandToRadio(QStringLiteral("sub ") + subscription); }

// Only the handle of the given client is compared; its other fields play no part. The result is a
// copy of the listed record, which later status lines do not alter.
std::optional<Client> Radio::FindGUIClientByClientHandle(const Client &client) const
{
    // An empty handle identifies no client, so it is turned away before the lock is taken.
    if (client.clientHandle.isEmpty())
        return std::nullopt;
    std::lock_guard lock(m_recordsMutex);
    for (const Client &known : m_guiClients) {
        if (!known.clientHandle.isEmpty() && known.clientHandle == client.clientHandle)
            return known;
    }
    return std::nullopt;
}

// The copy is made under the lock, so the caller can walk it while parseClientToken changes the
// original.
QList<Client> Radio::guiClients() const
{
    std::lock_guard lock(m_recordsMutex);
    return m_guiClients;
}

// Replaces the whole list and posts no notification, unlike a change that comes through
// parseClientToken.
void Radio::storeGuiClients(QList<Client> clients)
{
    std::lock_guard lock(m_recordsMutex);
    m_guiClients = std::move(clients);
}

// Radio names.

void Radio::cmdSetRadioName(const QString &name)
{
    const QString command = QStringLiteral("radio name ") + name;
    debugLog(QStringLiteral("cmdSetRadioName:cmd:[%1]").arg(command));
    commandToRadio(command, &Radio::radioNameCallback);
}

void Radio::cmdSetRadioCallSign(const QString &callSign)
{
    const QString command = QStringLiteral("radio callsign ") + callSign;
    debugLog(QStringLiteral("cmdSetRadioCallSign:cmd:[%1]").arg(command));
    commandToRadio(command, &Radio::radioCallSignCallback);
}

// Panadapters and slices.

bool Radio::cmdNewPanafall(double width, double height)
{
    const std::optional<Integer> available = availablePanadapters();
    // Only a reported count of 0 refuses. While the count is still unknown the command goes out
    // and the radio decides, whereas the slice commands below treat an unknown count as 0.
    if (available && *available == 0) {
        debugLog(QStringLiteral("cmdNewPanafall:availablePanadapters:[%1]").arg(*available));
        return false;
    }
    // The size is cut to whole pixels, so 1023.9 is sent as 1023.
    commandToRadio(QStringLiteral("display panafall create x=%1 y=%2").arg(int(width)).arg(int(height)),
                   &Radio::panafallCreateCallback);
    // True means that the command was handed to the channel, not that the panadapter exists; that
    // is learned in panafallCreateCallback.
    return true;
}

void Radio::cmdRemovePanafall(const QString &streamId)
{
    commandToRadio(QStringLiteral("display pan remove ") + streamId);
}

void Radio::cmdNewSlice()
{
    // An unknown count is taken as 0, so no slice is requested until the radio has reported a free
    // one. The caller gets no sign that nothing was sent.
    if (availableSlices().value_or(0) != 0)
        commandToRadio(QStringLiteral("slice create"));
}

void Radio::cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode)
{
    if (availableSlices().value_or(0) != 0)
        commandToRadio(QStringLiteral("slice create freq=%1 ant=%2 mode=%3").arg(frequency, antenna, mode));
}

// The panadapter's id is expected without its "0x", which is added here: "40000000" is sent as
// "pan=0x40000000".
void Radio::cmdNewSlice(const QString &frequency, const QString &antenna, const QString &mode,
                        const QString &panafallId)
{
    if (availableSlices().value_or(0) != 0)
        commandToRadio(
            QStringLiteral("slice create pan=0x%1 freq=%2 ant=%3 mode=%4").arg(panafallId, frequency, antenna, mode));
}

void Radio::cmdRemoveSlice(int sliceNumber) { commandToRadio(QStringLiteral("slice remove %1").arg(sliceNumber)); }

// Audio streams.

void Radio::cmdNewAudioStream(int channel)
{
    // Uses the short "dax=" form, where cmdNewAudioStreamV3 names the stream type and channel
    // separately. Both replies go to audioStreamCreateCallback.
    commandToRadio(QStringLiteral("stream create dax=%1").arg(channel), &Radio::audioStreamCreateCallback);
}

void Radio::cmdNewAudioStreamV3(int channel)
{
    commandToRadio(QStringLiteral("stream create type=dax_rx dax_channel=%1").arg(channel),
                   &Radio::audioStreamCreateCallback);
}

// Forgets the stream locally first and tells the radio last, without waiting for a reply. A null
// stream does nothing.
void Radio::cmdRemoveAudioStreamHandler(const std::shared_ptr<RadioStreamObject> &stream)
{
    if (!stream)
        return;
    const QString streamId = stream->streamId();
    // Taken out of the table before the notification, so an observer that looks the stream up no
    // longer finds it. The object itself lives on through the caller's pointer and can still be
    // passed along.
    m_streamTables->daxAudioStreamToStreamHandler.take(streamId);
    postRadioNotification(RadioNotification::AudioStreamDeleted, stream);
    commandToRadio(QStringLiteral("stream remove ") + streamId);
}

void Radio::cmdNewRemoteAudioRXStream(const QString &compression)
{
    commandToRadio(QStringLiteral("stream create type=remote_audio_rx compression=") + compression,
                   &Radio::newRemoteAudioStreamCallback);
}

void Radio::cmdNewRemoteAudioTXStream()
{
    commandToRadio(QStringLiteral("stream create type=remote_audio_tx"), &Radio::newRemoteAudioStreamCallback);
}

// Takes just the id and touches no table here; the reply goes to removeRemoteAudioStreamCallback.
void Radio::cmdRemoveRemoteAudioStream(const QString &streamId)
{
    commandToRadio(QStringLiteral("stream remove ") + streamId, &Radio::removeRemoteAudioStreamCallback);
}

// Profiles. A name holding a line break or NUL is refused whole by the
// channel: then nothing is announced either.

void Radio::cmdDeleteGlobalProfile(const QString &name)
{
    const QString command = QStringLiteral("profile global delete ") + quotedProfileName(name);
    // The channel makes the same check, but this overload of commandToRadio returns nothing, so
    // the refusal has to be found out here to skip the notification.
    if (refusesCommand(command))
        return;
    commandToRadio(command);
    postNamed(QStringLiteral("GlobalProfileDeleted"), name);
}

// The stars are removed for the command only. For "Contest*" the radio is told to delete
// "Contest", while the notification carries the name as it was given.
void Radio::cmdDeleteTxProfile(const QString &name)
{
    const QString command = QStringLiteral("profile transmit delete ") + quotedProfileName(withoutStars(name));
    if (refusesCommand(command))
        return;
    commandToRadio(command);
    postNamed(QStringLiteral("TxProfileDeleted"), name);
}

void Radio::cmdDeleteMicProfile(const QString &name)
{
    const QString command = QStringLiteral("profile mic delete ") + quotedProfileName(withoutStars(name));
    if (refusesCommand(command))
        return;
    commandToRadio(command);
    postNamed(QStringLiteral("MicProfileDeleted"), name);
}

// Shared by the create and save methods of all three kinds. The verb must end in a space because
// the quoted name is joined directly to it, and kind becomes the start of the notification's name.
void Radio::saveProfile(const QString &verb, const QString &name, ReplyMethod replyMethod, const QString &kind,
                        const std::optional<QStringList> &known)
{
    // Cleaned once at the top, so the command, the search in the known names and the notification
    // all use the same spelling: "Contest*" is "Contest" in each.
    const QString cleaned = withoutStars(name);
    const QString command = verb + quotedProfileName(cleaned);
    if (refusesCommand(command))
        return;
    commandToRadio(command, replyMethod);
    // Looks in the list as it was when the caller fetched it. If no list has arrived yet, the
    // profile counts as new.
    const bool exists = known && known->contains(cleaned);
    // With kind "Tx" a listed name gives "TxProfileUpdated" and any other "TxProfileCreated". It
    // is posted as soon as the command is sent, before the radio has replied.
    postNamed(kind + (exists ? QStringLiteral("ProfileUpdated") : QStringLiteral("ProfileCreated")), cleaned);
}

void Radio::cmdSaveGlobalProfile(const QString &name)
{
    saveProfile(QStringLiteral("profile global save "), name, &Radio::globalProfileSaveCallback,
                QStringLiteral("Global"), globalProfiles());
}

// Differs from cmdSaveTxProfile only in the verb sent. The notification still depends on whether
// the name is listed, not on which of the two was called.
void Radio::cmdNewTxProfile(const QString &name)
{
    saveProfile(QStringLiteral("profile transmit create "), name, &Radio::transmitProfileSaveCallback,
                QStringLiteral("Tx"), txProfiles());
}

void Radio::cmdSaveTxProfile(const QString &name)
{
    saveProfile(QStringLiteral("profile transmit save "), name, &Radio::transmitProfileSaveCallback,
                QStringLiteral("Tx"), txProfiles());
}

void Radio::cmdNewMicProfile(const QString &name)
{
    saveProfile(QStringLiteral("profile mic create "), name, &Radio::micProfileSaveCallback, QStringLiteral("Mic"),
                micProfiles());
}

void Radio::cmdSaveMicProfile(const QString &name)
{
    saveProfile(QStringLiteral("profile mic save "), name, &Radio::micProfileSaveCallback, QStringLiteral("Mic"),
                micProfiles());
}

// CW text.

void Radio::cmdSendCwx(const QString &text)
{
    if (text.isEmpty())
        return;
    QString keyed = text;
    // Spaces separate the words of a command, so those in the text are sent as character 0x7F. "CQ
    // TEST" thus travels as one unbroken word.
    keyed.replace(QLatin1Char(' '), QChar(0x7F));
    commandToRadio(QStringLiteral("cwx send ") + keyed, &Radio::cwxSendCallback);
}

void Radio::cmdSendWPM(int wordsPerMinute) { commandToRadio(QStringLiteral("cw wpm %1").arg(wordsPerMinute)); }

void Radio::cmdSendCWXClear() { commandToRadio(QStringLiteral("cwx clear")); }

// Antenna tuner and amplifier.

void Radio::cmdSetAtuTune(bool start) { commandToRadio(QStringLiteral("atu start %1").arg(start ? 1 : 0)); }

void Radio::cmdSetBypass() { commandToRadio(QStringLiteral("atu bypass 1")); }

void Radio::cmdSetAmplifier(bool operate)
{
    const Amplifier record = amplifier().value_or(Amplifier{});
    // The command addresses the amplifier by its handle. With no record stored, or one without a
    // handle, the attempt is logged and nothing is sent.
    if (record.handle.isEmpty()) {
        debugLog(QStringLiteral("cmdSetAmplifier:error - handle:[%1] model:[%2] serial_number:[%3] antenna:[%4] "
                                "state:[%5]")
                     .arg(record.handle, record.model, record.serial_number, record.antenna, record.state));
        return;
    }
    const QString command = QStringLiteral("amplifier set %1 operate=%2").arg(record.handle).arg(operate ? 1 : 0);
    debugLog(QStringLiteral("cmdSetAmplifier:[%1]").arg(command));
    commandToRadio(command, &Radio::ampSetCallback);
}

std::optional<Amplifier> Radio::amplifier() const
{
    std::lock_guard lock(m_recordsMutex);
    return m_amplifier;
}

// Passing nullopt forgets the amplifier, after which cmdSetAmplifier sends nothing until a record
// with a handle is stored again.
void Radio::storeAmplifier(std::optional<Amplifier> amplifier)
{
    std::lock_guard lock(m_recordsMutex);
    m_amplifier = std::move(amplifier);
}

// Tracking notch filters.

void Radio::createTNF(double frequency) { commandToRadio(QStringLiteral("tnf create freq=") + shortNumber(frequency)); }

void Radio::removeTNF(int tnfId) { commandToRadio(QStringLiteral("tnf remove %1").arg(tnfId)); }

// Sends one command per property and none of them has a reply method, so the radio may accept some
// and reject others without this code noticing.
void Radio::saveTNF(const TNF &tnf)
{
    commandToRadio(QStringLiteral("tnf set %1 freq=%2").arg(tnf.tnf_id).arg(shortNumber(tnf.frequency)));
    commandToRadio(QStringLiteral("tnf set %1 depth=%2").arg(tnf.tnf_id).arg(tnf.depth));
    // A width outside the limits leaves out only its own command; frequency, depth and permanent
    // are still sent. For example, 0.003 is sent and 0.01 is just logged.
    if (tnf.width >= tnfWidthLowest && tnf.width <= tnfWidthHighest)
        commandToRadio(QStringLiteral("tnf set %1 width=%2").arg(tnf.tnf_id).arg(shortNumber(tnf.width)));
    else
        debugLog(QStringLiteral("saveTNF:width:[%1] out of limits").arg(tnf.width, 0, 'f', 6));
    commandToRadio(QStringLiteral("tnf set %1 permanent=%2").arg(tnf.tnf_id).arg(tnf.permanent));
}

// Transverters.

void Radio::cmdCreateXvtr() { commandToRadio(QStringLiteral("xvtr create"), &Radio::xvtrChangeCallback); }

void Radio::cmdRemoveXvtr(const QString &key)
{
    commandToRadio(QStringLiteral("xvtr remove ") + key, &Radio::xvtrChangeCallback);
}

// Parameter and value go out exactly as given. The stored transverter is not changed here.
void Radio::cmdSetXvtr(const QString &key, const QString &param, const QString &value)
{
    commandToRadio(QStringLiteral("xvtr set %1 %2 %3").arg(key, param, value), &Radio::xvtrChangeCallback);
}

std::optional<Xvtr> Radio::xvtrForKey(const QString &key) const
{
    // Both keys are turned into integers, so they match by number and not by spelling. The wanted
    // one is converted once, before the lock is taken.
    const qint64 wanted = StatusKeyWalk::integerValue(key);
    std::lock_guard lock(m_recordsMutex);
    for (const Xvtr &xvtr : m_xvtrs) {
        if (StatusKeyWalk::integerValue(xvtr.key) == wanted)
            return xvtr;
    }
    return std::nullopt;
}

// Returns a copy of the transverter whose rf_freq lies closest, on either side. With transverters
// at 144 and 432, a frequency of 146 has distances of 2 and 286 and gives the first. The frequency
// must be in the unit of rf_freq, and an empty list gives nullopt.
std::optional<Xvtr> Radio::xvtrForFrequency(double frequency) const
{
    std::lock_guard lock(m_recordsMutex);
    std::optional<Xvtr> nearest;
    double nearestDistance = xvtrNearestLimit;
    for (const Xvtr &xvtr : m_xvtrs) {
        const double distance = std::abs(xvtr.rf_freq - frequency);
        // Being strictly less, the test keeps the earlier entry when two are equally far away.
        if (distance < nearestDistance) {
            nearest = xvtr;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QList<Xvtr> Radio::xvtrs() const
{
    std::lock_guard lock(m_recordsMutex);
    return m_xvtrs;
}

// Replaces all transverters in one step under the lock, so a search sees either the old list or
// the new one, never a mixture.
void Radio::storeXvtrs(QList<Xvtr> xvtrs)
{
    std::lock_guard lock(m_recordsMutex);
    m_xvtrs = std::move(xvtrs);
}
