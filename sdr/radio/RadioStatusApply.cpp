// The steps that status parsing hands its values to: the lists of profiles,
// notch filters and transverters, the equalizers, the panadapter spot list and
// the USB cable and amplifier records.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/objects/Equalizer.h"
#include "sdr/radio/RadioNotifications.h"
#include "sdr/radio/StatusKeyWalk.h"

#include <algorithm>

// Profiles.

QStringList Radio::profileListFromStatus(const QString &value)
{
    // The split keeps empty parts: "A^B^" gives "A", "B" and an empty string, and dropping the
    // last leaves two names. An empty value splits into one empty string, so there is always an
    // element to remove and the result is an empty list.
    QStringList names = value.split(QLatin1Char('^'));
    // What follows the last "^" is no name (empty when the list ends with one).
    names.removeLast();
    return names;
}

void Radio::applyProfileList(ProfileKind kind, const QString &listValue)
{
    const QStringList names = profileListFromStatus(listValue);
    // Kind and names are captured by value, so the job does not depend on this call's locals.
    publish([kind, names](Radio &radio) {
        switch (kind) {
        case ProfileKind::Global:
            radio.storeGlobalProfiles(names);
            break;
        case ProfileKind::Transmit:
            radio.storeTxProfiles(names);
            break;
        case ProfileKind::Mic:
            radio.storeMicProfiles(names);
            break;
        }
    });
}

// Notch filters.

void Radio::applyTnfStatus(const TNF &tnf)
{
    publish([tnf](Radio &radio) {
        {
            // The inner block releases the lock before the notification is posted, so an observer
            // calling tnfs() does not meet a mutex held by this job.
            std::lock_guard lock(radio.m_recordsMutex);
            radio.m_tnfs.append(tnf);
        }
        // Observers get a copy of their own, not the entry in the list.
        postRadioNotification(RadioNotification::TnfCreated, std::make_shared<TNF>(tnf));
    });
}

QList<TNF> Radio::tnfs() const
{
    std::lock_guard lock(m_recordsMutex);
    // The copy is made while the lock is still held; the caller may then walk it without one.
    return m_tnfs;
}

// Transverters.

void Radio::applyXvtrStatus(const Xvtr &xvtr)
{
    publish([xvtr](Radio &radio) {
        {
            std::lock_guard lock(radio.m_recordsMutex);
            // Keys are matched by their integer value, not in the form the status line gave them.
            const qint64 key = StatusKeyWalk::integerValue(xvtr.key);
            const auto known = std::find_if(radio.m_xvtrs.begin(), radio.m_xvtrs.end(), [key](const Xvtr &listed) {
                return StatusKeyWalk::integerValue(listed.key) == key;
            });
            // The earlier entry goes first and the new one is appended only while in use. An
            // update therefore moves a transverter to the end of the list, and an in_use of 0
            // takes it out.
            if (known != radio.m_xvtrs.end())
                radio.m_xvtrs.erase(known);
            if (xvtr.in_use != 0.0)
                radio.m_xvtrs.append(xvtr);
        }
        // Also when it left the list: that is how a removed transverter is told.
        postRadioNotification(RadioNotification::XvtrAdded, std::make_shared<Xvtr>(xvtr));
    });
}

// Equalizers.

void Radio::parseEqToken(const QString &status, bool selfStatus)
{
    // Tested first, so a line containing "apf" reaches neither equalizer, whatever else it holds.
    if (status.contains(QLatin1String("apf"))) {
        debugLog(QStringLiteral("parseEqToken:apf"));
        return;
    }
    // A line without "tx" anywhere in it counts as one for the receive equalizer.
    const EqualizerSlot slot = status.contains(QLatin1String("tx")) ? TransmitEqualizer : ReceiveEqualizer;
    if (const std::shared_ptr<Equalizer> known = m_equalizers[slot].load()) {
        known->statusParser(status, selfStatus);
        return;
    }
    const QString type = slot == TransmitEqualizer ? QStringLiteral("tx") : QStringLiteral("rx");
    const std::shared_ptr<Equalizer> created =
        Equalizer::create(type, std::static_pointer_cast<SdrRadioLink>(shared_from_this()));
    // Stored before its first line is parsed, so the next line for this slot finds it and does not
    // create a second one.
    m_equalizers[slot].store(created);
    // The equalizers are not among the storeX properties, so their change signals are emitted by
    // hand.
    publish([](Radio &radio) {
        emit radio.propertyWillChange(QStringLiteral("equalizers"));
        emit radio.propertyDidChange(QStringLiteral("equalizers"));
    });
    // The first line reaches the new equalizer a little later; the job keeps
    // its own copy of the line.
    const std::weak_ptr<Radio> weak = weak_from_this();
    // The job holds the equalizer strongly and the radio weakly: if the radio is gone only the log
    // line is skipped, and the parse still runs.
    m_radioRunQueue->after(firstEqStatusDelay, [weak, created, status, selfStatus] {
        if (const std::shared_ptr<Radio> radio = weak.lock())
            debugLog(QStringLiteral("parseEqToken:first parse for %1 %2")
                         .arg(radio->radioName().value_or(QString()), created->eqType()));
        created->statusParser(status, selfStatus);
    });
}

std::shared_ptr<Equalizer> Radio::equalizer(EqualizerSlot slot) const
{
    // The slot is checked before it is used as an index; any other value gives null.
    return slot == ReceiveEqualizer || slot == TransmitEqualizer ? m_equalizers[slot].load() : nullptr;
}

// The panadapter spot list.

namespace {

using PanSpotList = Radio::PanSpotList;

std::shared_ptr<const PanSpotList> emptySpotList()
{
    // Built once, on the first call, and shared by all later ones.
    static const std::shared_ptr<const PanSpotList> empty = std::make_shared<const PanSpotList>();
    return empty;
}

} // namespace

Radio::PanSpotList Radio::radioSpots() const
{
    // No lock is needed to read: a stored list is never altered, only replaced whole, so this
    // copies the list from before or after a change.
    const std::shared_ptr<const PanSpotList> spots = m_radioSpots.load();
    return spots ? *spots : PanSpotList();
}

// Copies the current list, applies the change to the copy and stores it as the new list. False
// means the lock was not obtained and nothing changed; true does not say that the change found
// anything to do.
bool Radio::changeRadioSpots(const char *step, const std::function<void(PanSpotList &)> &change)
{
    // Writers take turns here, since two starting from the same list would lose one of the
    // changes. The wait is bounded, so a busy lock costs the caller this change rather than
    // blocking it for good.
    std::unique_lock lock(m_radioSpotsLock, radioSpotsLockWait);
    if (!lock.owns_lock()) {
        debugLog(QStringLiteral("parseSpotToken:failed to lock radio_spots during %1").arg(QLatin1String(step)));
        return false;
    }
    const std::shared_ptr<const PanSpotList> current = m_radioSpots.load();
    PanSpotList spots = current ? *current : *emptySpotList();
    change(spots);
    m_radioSpots.store(std::make_shared<const PanSpotList>(std::move(spots)));
    return true;
}

bool Radio::removeRadioSpotsOfCall(const QString &combinedCallsign)
{
    return changeRadioSpots("call_sign_token", [&combinedCallsign](PanSpotList &spots) {
        // Removes every spot with this callsign; spots that have none stay.
        spots.removeIf([&combinedCallsign](const std::shared_ptr<const PanSpotObject> &spot) {
            return spot->combinedCallsign && *spot->combinedCallsign == combinedCallsign;
        });
    });
}

bool Radio::removeRadioSpotAtIndex(qint64 spotIndex)
{
    return changeRadioSpots("remove_token", [spotIndex](PanSpotList &spots) {
        // Only the first match goes. An unknown index leaves the list as it was and still returns
        // true.
        const auto found = std::find_if(spots.begin(), spots.end(), [spotIndex](const auto &spot) {
            return spot->spotIndex == spotIndex;
        });
        if (found != spots.end())
            spots.erase(found);
    });
}

bool Radio::appendRadioSpot(std::shared_ptr<const PanSpotObject> spot)
{
    // Null is kept out of the list because both removals dereference each spot without a check.
    if (!spot)
        return false;
    return changeRadioSpots("newPanSpot", [&spot](PanSpotList &spots) { spots.append(spot); });
}

// USB cable and amplifier.

void Radio::applyUsbCableStatus(const QString &status)
{
    // Held through creation and parsing, so usbCable() cannot copy a record that is only half
    // updated.
    std::lock_guard lock(m_recordsMutex);
    if (!m_usbCable)
        m_usbCable.emplace();
    m_usbCable->applyStatus(status);
}

std::optional<USBCable> Radio::usbCable() const
{
    std::lock_guard lock(m_recordsMutex);
    // Empty until the first cable status has been applied.
    return m_usbCable;
}

void Radio::applyAmplifierStatus(const QString &status)
{
    std::lock_guard lock(m_recordsMutex);
    // One record serves the radio: the first line creates it and later lines update it in place.
    if (!m_amplifier)
        m_amplifier.emplace();
    m_amplifier->applyStatus(status);
}
