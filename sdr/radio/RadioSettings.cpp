// The radio's writable settings: each setter stores and announces the value
// on its caller's thread, then a radio-queue job sends the setting's
// command. Status lines store the same properties without these setters, so
// a value the radio reports is never sent back to it.
#include "sdr/radio/Radio.h"

#include "platform/DebugLog.h"
#include "sdr/radio/StatusKeyWalk.h"

namespace {

QString flagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// As a flag any nonzero number becomes 1, so a polarity of 5 is sent as 1.
QString commandValue(qint64 value, bool asFlag) { return asFlag ? flagText(value != 0) : QString::number(value); }
// A bool ignores the form asked for: txDaxEnabled is listed as AsInteger and is still sent as 1 or
// 0.
QString commandValue(bool value, bool) { return flagText(value); }
// A text setting sent as a number: its leading integer.
QString commandValue(const QString &value, bool asFlag)
{
    return asFlag ? flagText(StatusKeyWalk::boolValue(value))
                  : QString::number(StatusKeyWalk::integerValue(value));
}

// These three function names are the last column of the settings table; the setter macro calls the
// one named there.
template <typename T>
QString AsInteger(const T &value) { return commandValue(value, false); }
template <typename T>
QString AsFlag(const T &value) { return commandValue(value, true); }
QString AsText(const QString &value) { return value; }

} // namespace

QString Radio::quotedProfileName(const QString &name)
{
    QString cleaned = name;
    // A quote inside the name would end the quoted argument early, so all are removed: My "DX" is
    // sent as "My DX" within one pair of quotes.
    cleaned.remove(QLatin1Char('"'));
    return QLatin1Char('"') + cleaned + QLatin1Char('"');
}

void Radio::sendOnRadioQueue(const QString &command, ReplyMethod replyMethod)
{
    // A waiting command doesn't keep the radio alive; if the radio is gone when the job runs, the
    // command is dropped. Once locked, the radio is held until the command has been handed over.
    const std::weak_ptr<Radio> weak = weak_from_this();
    m_radioRunQueue->async([weak, command, replyMethod] {
        const std::shared_ptr<Radio> radio = weak.lock();
        if (!radio)
            return;
        if (replyMethod)
            radio->commandToRadio(command, replyMethod);
        else
            radio->commandToRadio(command);
    });
}

// The command text is built first, because the value is moved into the store call and can't be
// read afterwards. A refused command returns before the store, so the property keeps its old
// value. For example setRfPowerLevel(50) stores 50 and queues "transmit set rfpower=50".
#define RADIO_SETTING_DEFINITION(form, name, Name, command, kind) \
    void Radio::set##Name(form value) \
    { \
        const QString text = QStringLiteral(command).arg(kind(value)); \
        if (refusesCommand(text)) \
            return; \
        store##Name(std::move(value)); \
        sendOnRadioQueue(text); \
    }
RADIO_SETTING_COMMANDS(RADIO_SETTING_DEFINITION)
#undef RADIO_SETTING_DEFINITION

void Radio::setCwSpeed(Integer value)
{
    // The lower limit applies to the stored value as well as the sent one: 3 is stored and sent as
    // 5. No upper limit is set here.
    const Integer speed = std::max<Integer>(value, 5);
    storeCwSpeed(speed);
    sendOnRadioQueue(QStringLiteral("cw wpm %1").arg(speed));
}

void Radio::setCwIambicMode(const Text &value)
{
    // Only a capital "B" gives 1; every other text gives 0, while the property keeps the text as
    // passed.
    const QString text = QStringLiteral("cw mode %1").arg(value == QLatin1String("B") ? 1 : 0);
    storeCwIambicMode(value);
    sendOnRadioQueue(text);
}

void Radio::setIsGui(Flag value)
{
    // False is ignored, so this setter can't take the role back. For true, the reply read by
    // isGuiCallback() decides the connection state.
    if (!value)
        return;
    storeIsGui(true);
    sendOnRadioQueue(QStringLiteral("client gui"), &Radio::isGuiCallback);
}

void Radio::setSyncActiveSlice(Flag value)
{
    // Stays in the client: the value is published and no command goes to the radio.
    publish([value](Radio &radio) { radio.storeSyncActiveSlice(value); });
}

void Radio::setCurrentGlobalProfile(const Text &name)
{
    const QString text = QStringLiteral("profile global load ") + quotedProfileName(name);
    if (refusesCommand(text))
        return;
    // Stored before the radio has answered. The reply method only posts the result and doesn't
    // restore the former name after a failed load; the other two profile setters work the same
    // way.
    storeCurrentGlobalProfile(name);
    sendOnRadioQueue(text, &Radio::globalProfileLoadCallback);
}

void Radio::setCurrentTxProfile(const Text &name)
{
    const QString text = QStringLiteral("profile transmit load ") + quotedProfileName(name);
    if (refusesCommand(text))
        return;
    storeCurrentTxProfile(name);
    sendOnRadioQueue(text, &Radio::transmitProfileLoadCallback);
}

void Radio::setCurrentMicProfile(const Text &name)
{
    const QString text = QStringLiteral("profile mic load ") + quotedProfileName(name);
    if (refusesCommand(text))
        return;
    storeCurrentMicProfile(name);
    sendOnRadioQueue(text, &Radio::micProfileLoadCallback);
}
