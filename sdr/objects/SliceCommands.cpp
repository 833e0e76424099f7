// The commanding setters of Slice: each stores and announces the new value on
// the caller's thread and sends one command on the slice's own queue.
#include "platform/DebugLog.h"
#include "sdr/objects/BoxedValue.h"
#include "sdr/objects/Slice.h"

namespace {

using Property = Slice::Property;

// How a setter writes its value into the command.
enum class CommandForm {
    Integer,   // 32-bit decimal; a flag 1 or 0, a real its integer part
    Truth,     // 1 or 0
    Text,      // as given; a flag 1 or 0, a number its decimal text
    LowerText, // as given, in lower case
    Real1,     // one decimal
    Real3,     // three decimals
    Real6,     // six decimals
};

struct SetCommand
{
    Property property;
    const char *key;
    CommandForm form;
};

// The "slice set <n> key=value" commands; the key is the status key that feeds
// the same property, so the radio's answer lands where the setter stored.
constexpr SetCommand setCommands[] = {
    {Property::sliceMode, "mode", CommandForm::Text},
    {Property::sliceRxAnt, "rxant", CommandForm::Text},
    {Property::sliceTxAnt, "txant", CommandForm::Text},
    {Property::postDemodLo, "post_demod_low", CommandForm::Integer},
    {Property::postDemodHi, "post_demod_high", CommandForm::Integer},
    {Property::postDemodBypassEnabled, "post_demod_bypass", CommandForm::Integer},
    {Property::rttyMark, "rtty_mark", CommandForm::Integer},
    {Property::rttyShift, "rtty_shift", CommandForm::Integer},
    {Property::diglOffset, "digl_offset", CommandForm::Integer},
    {Property::diguOffset, "digu_offset", CommandForm::Integer},
    {Property::sliceNrEnabled, "nr", CommandForm::Integer},
    {Property::sliceNrLevel, "nr_level", CommandForm::Integer},
    {Property::sliceNr2Enabled, "nr2", CommandForm::Integer},
    {Property::sliceNbEnabled, "nb", CommandForm::Truth},
    {Property::sliceNbLevel, "nb_level", CommandForm::Integer},
    {Property::sliceWnbEnabled, "wnb", CommandForm::Truth},
    {Property::sliceWnbLevel, "wnb_level", CommandForm::Integer},
    {Property::sliceAnfEnabled, "anf", CommandForm::Integer},
    {Property::sliceAnfLevel, "anf_level", CommandForm::Integer},
    {Property::sliceApfEnabled, "apf", CommandForm::Integer},
    {Property::sliceAgcMode, "agc_mode", CommandForm::LowerText},
    {Property::sliceAgcThreshold, "agc_threshold", CommandForm::Integer},
    {Property::sliceAgcOffLevel, "agc_off_level", CommandForm::Integer},
    {Property::rfGain, "rfgain", CommandForm::Integer},
    {Property::sliceRitEnabled, "rit_on", CommandForm::Truth},
    {Property::sliceRitOffset, "rit_freq", CommandForm::Integer},
    {Property::sliceXitEnabled, "xit_on", CommandForm::Truth},
    {Property::sliceXitOffset, "xit_freq", CommandForm::Integer},
    {Property::sliceTxEnabled, "tx", CommandForm::Text},
    {Property::sliceActive, "active", CommandForm::Integer},
    {Property::detached, "detached", CommandForm::Integer},
    {Property::squelchEnabled, "squelch", CommandForm::Integer},
    {Property::squelchLevel, "squelch_level", CommandForm::Integer},
    {Property::sliceDax, "dax", CommandForm::Integer},
    {Property::sliceDaxTxEnabled, "dax_tx", CommandForm::Integer},
    {Property::sliceRecordEnabled, "record", CommandForm::Integer},
    {Property::slicePlaybackEnabled, "play", CommandForm::Integer},
    {Property::sliceDiversityEnabled, "diversity", CommandForm::Integer},
    {Property::fmToneMode, "fm_tone_mode", CommandForm::Text},
    {Property::fmToneFreq, "fm_tone_value", CommandForm::Real1},
    {Property::fmRepeaterOffset, "fm_repeater_offset_freq", CommandForm::Real3},
    {Property::repeaterOffsetDir, "repeater_offset_dir", CommandForm::Text},
    {Property::txOffsetFreq, "tx_offset_freq", CommandForm::Real6},
    {Property::fmToneBurstEnabled, "fm_tone_burst", CommandForm::Truth},
    {Property::fmDeviation, "fm_deviation", CommandForm::Integer},
    {Property::fmPreDeEmphasis, "dfm_pre_de_emphasis", CommandForm::Truth},
};

const SetCommand *setCommandOf(Property property)
{
    for (const SetCommand &command : setCommands) {
        if (command.property == property)
            return &command;
    }
    return nullptr;
}

int integerOf(const QVariant &value)
{
    return int(BoxedValue::integer(value));
}

int truthOf(const QVariant &value)
{
    return BoxedValue::truth(value) ? 1 : 0;
}

QString written(const QVariant &value, CommandForm form)
{
    switch (form) {
    case CommandForm::Integer:
        return QString::number(integerOf(value));
    case CommandForm::Truth:
        return QString::number(truthOf(value));
    case CommandForm::Text:
        return BoxedValue::text(value);
    case CommandForm::LowerText:
        return BoxedValue::text(value).toLower();
    case CommandForm::Real1:
        return QString::asprintf("%.1f", double(BoxedValue::real(value)));
    case CommandForm::Real3:
        return QString::asprintf("%.3f", double(BoxedValue::real(value)));
    case CommandForm::Real6:
        return QString::asprintf("%f", double(BoxedValue::real(value)));
    }
    return {};
}

// A text value travels inside one command line, between blanks: a blank
// would add a pair the radio reads as another key, a CR, LF or NUL would end
// the command there and start another.
bool fitsInCommand(const QString &text)
{
    for (const QChar c : text) {
        if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    }
    return true;
}

} // namespace

bool Slice::commandFor(Property property, const QVariant &newValue, QString &command) const
{
    const int number = int(m_sliceNumber);
    command.clear();
    QString text; // a value written as given, checked before it is sent
    switch (property) {
    case Property::sliceFrequency:
        text = BoxedValue::text(newValue);
        command = QStringLiteral("slice tune %1 %2").arg(QString::number(number), text);
        break;
    case Property::sliceFilterLo:
        command = QStringLiteral("filt %1 %2 %3").arg(number).arg(integerOf(newValue)).arg(integerOf(sliceFilterHi()));
        break;
    case Property::sliceFilterHi:
        command = QStringLiteral("filt %1 %2 %3").arg(number).arg(integerOf(sliceFilterLo())).arg(integerOf(newValue));
        break;
    case Property::sliceApfLevel:
        // Every level restates the switch; one never reported reads as off.
        command = QStringLiteral("slice set %1 apf=%2 apf_level=%3")
                      .arg(number)
                      .arg(truthOf(sliceApfEnabled()))
                      .arg(integerOf(newValue));
        break;
    case Property::sliceLocked:
        command = BoxedValue::truth(newValue) ? QStringLiteral("slice lock %1").arg(number)
                                              : QStringLiteral("slice unlock %1").arg(number);
        break;
    case Property::sliceAudioLevel: {
        const std::shared_ptr<SdrRadioLink> link = radio();
        command = link && link->radioLinkCapabilities().supportsV3_API
                      ? QStringLiteral("slice set %1 audio_level=%2").arg(number).arg(integerOf(newValue))
                      : QStringLiteral("audio client 0 slice %1 gain %2").arg(number).arg(integerOf(newValue));
        break;
    }
    case Property::sliceMuteEnabled:
        command = QStringLiteral("audio client 0 slice %1 mute %2").arg(number).arg(integerOf(newValue));
        break;
    case Property::slicePanControl:
        command = QStringLiteral("audio client 0 slice %1 pan %2").arg(number).arg(integerOf(newValue));
        break;
    default:
        if (const SetCommand *set = setCommandOf(property)) {
            const QString value = written(newValue, set->form);
            if (set->form == CommandForm::Text || set->form == CommandForm::LowerText)
                text = value;
            command = QStringLiteral("slice set %1 %2=%3").arg(number).arg(QLatin1String(set->key), value);
        }
        break;
    }
    return fitsInCommand(text);
}

void Slice::setValue(Property property, const QVariant &newValue)
{
    // The radio answers every "active" with a status line of its own, so
    // only a change is worth a command.
    if (property == Property::sliceActive && BoxedValue::truth(sliceActive()) == BoxedValue::truth(newValue))
        return;
    QString command;
    if (!commandFor(property, newValue, command)) {
        debugLog(QStringLiteral("Slice %1: %2 not set: its text holds a blank, CR, LF or NUL")
                     .arg(m_sliceNumber)
                     .arg(propertyName(property)));
        return;
    }
    storeAndAnnounce(property, newValue);
    if (!command.isEmpty())
        queueCommand(command);
}

void Slice::setSliceFrequency(const QVariant &frequency, bool autopan)
{
    const QString text = BoxedValue::text(frequency);
    if (!fitsInCommand(text)) {
        debugLog(QStringLiteral("Slice %1: sliceFrequency not set: its text holds a blank, CR, LF or NUL").arg(m_sliceNumber));
        return;
    }
    storeAndAnnounce(Property::sliceFrequency, frequency);
    queueCommand(QStringLiteral("slice tune %1 %2 autopan=%3")
                     .arg(QString::number(int(m_sliceNumber)), text, QString::number(autopan ? 1 : 0)));
}

void Slice::queueCommand(const QString &command)
{
    const DispatchQueuePtr queue = m_sliceRunQueue;
    if (!queue)
        return;
    queue->async([weakSlice = weak_from_this(), command] {
        const std::shared_ptr<Slice> slice = weakSlice.lock();
        if (!slice)
            return;
        if (const std::shared_ptr<SdrRadioLink> link = slice->radio())
            link->commandToRadio(command);
    });
}
