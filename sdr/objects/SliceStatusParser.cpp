// The radio's slice status lines applied to a Slice: the key table, how each
// value is read, and when it is stored and announced.
#include "platform/DispatchQueue.h"
#include "sdr/objects/BoxedValue.h"
#include "sdr/objects/Slice.h"

#include <chrono>

namespace {

using Property = Slice::Property;

// How a status value is read and stored.
enum class StatusForm {
    Text,      // up to the next blank, exactly as sent
    Integer,   // leading signed decimal, stored as a 64-bit integer
    Boolean,   // read as an integer; 0 is false
    Float,     // leading decimal number, stored as a 32-bit real
    FloatText, // the text's leading decimal number, 0 without one
    List,      // the text split at every ","
    InUse,     // an integer; 0 calls youAreBeingDeleted first
    Play,      // "enabled" or "1" are true, anything else false
    Owner,     // value skipped, empty text stored
    Dropped,   // read and dropped: nothing changes
};

// One row ties a status key to its property and reading form. Several keys may feed one property:
// "audio_gain" and "audio_level" both fill sliceAudioLevel, so the later one in a line wins.
struct StatusKey
{
    const char *key;
    // The row's position counted from 1, because applyStatusPair finds the row at code - 1. A row
    // inserted in the middle means renumbering those after it.
    int code;
    // Unused when the form is Dropped; such rows name sliceOwner only to fill the field.
    Property property;
    StatusForm form;
};

// Every key of a slice status line, by its code.
constexpr StatusKey statusKeys[] = {
    {"RF_frequency", 1, Property::sliceFrequency, StatusForm::Text},
    {"mode", 2, Property::sliceMode, StatusForm::Text},
    {"rxant", 3, Property::sliceRxAnt, StatusForm::Text},
    {"txant", 4, Property::sliceTxAnt, StatusForm::Text},
    {"filter_lo", 5, Property::sliceFilterLo, StatusForm::Integer},
    {"filter_hi", 6, Property::sliceFilterHi, StatusForm::Integer},
    {"nr", 7, Property::sliceNrEnabled, StatusForm::Integer},
    {"nr_level", 8, Property::sliceNrLevel, StatusForm::Integer},
    {"nb", 9, Property::sliceNbEnabled, StatusForm::Integer},
    {"nb_level", 10, Property::sliceNbLevel, StatusForm::Integer},
    {"anf", 11, Property::sliceAnfEnabled, StatusForm::Integer},
    {"anf_level", 12, Property::sliceAnfLevel, StatusForm::Integer},
    {"apf", 13, Property::sliceApfEnabled, StatusForm::Integer},
    {"apf_level", 14, Property::sliceApfLevel, StatusForm::Integer},
    {"agc_mode", 15, Property::sliceAgcMode, StatusForm::Text},
    {"agc_threshold", 16, Property::sliceAgcThreshold, StatusForm::Integer},
    {"agc_off_level", 17, Property::sliceAgcOffLevel, StatusForm::Integer},
    {"tx", 18, Property::sliceTxEnabled, StatusForm::Boolean},
    {"active", 19, Property::sliceActive, StatusForm::Boolean},
    {"owner", 20, Property::sliceOwner, StatusForm::Owner},
    {"ghost", 21, Property::sliceOwner, StatusForm::Dropped},
    {"wide", 22, Property::sliceWide, StatusForm::Boolean},
    {"in_use", 23, Property::sliceInUse, StatusForm::InUse},
    {"pan", 24, Property::panForSlice, StatusForm::Text},
    {"loopa", 25, Property::loopAEnabled, StatusForm::Boolean},
    {"loopb", 26, Property::loopBEnabled, StatusForm::Boolean},
    {"qsk", 27, Property::qskEnabled, StatusForm::Boolean},
    {"audio_pan", 28, Property::slicePanControl, StatusForm::Integer},
    {"audio_gain", 29, Property::sliceAudioLevel, StatusForm::Integer},
    {"audio_mute", 30, Property::sliceMuteEnabled, StatusForm::Boolean},
    {"xit_on", 31, Property::sliceXitEnabled, StatusForm::Boolean},
    {"rit_on", 32, Property::sliceRitEnabled, StatusForm::Boolean},
    {"xit_freq", 33, Property::sliceXitOffset, StatusForm::Integer},
    {"rit_freq", 34, Property::sliceRitOffset, StatusForm::Integer},
    {"dax", 35, Property::sliceDax, StatusForm::Integer},
    {"dax_clients", 36, Property::sliceDaxClients, StatusForm::Integer},
    {"dax_tx", 37, Property::sliceDaxTxEnabled, StatusForm::Boolean},
    {"lock", 38, Property::sliceLocked, StatusForm::Boolean},
    {"step", 39, Property::sliceOwner, StatusForm::Dropped},
    {"step_list", 40, Property::stepList, StatusForm::List},
    {"record", 41, Property::sliceRecordEnabled, StatusForm::Boolean},
    {"play", 42, Property::slicePlaybackEnabled, StatusForm::Play},
    {"record_time", 43, Property::sliceQRlength, StatusForm::Float},
    {"diversity", 44, Property::sliceDiversityEnabled, StatusForm::Boolean},
    {"diversity_parent", 45, Property::sliceDiversityParent, StatusForm::Integer},
    {"diversity_child", 46, Property::sliceDiversityChild, StatusForm::Integer},
    {"diversity_index", 47, Property::sliceDiversityIndex, StatusForm::Integer},
    {"ant_list", 48, Property::antList, StatusForm::List},
    {"squelch", 49, Property::squelchEnabled, StatusForm::Boolean},
    {"squelch_level", 50, Property::squelchLevel, StatusForm::Integer},
    {"mode_list", 51, Property::modeList, StatusForm::List},
    {"fm_tone_mode", 52, Property::fmToneMode, StatusForm::Text},
    {"fm_tone_value", 53, Property::fmToneFreq, StatusForm::FloatText},
    {"fm_repeater_offset_freq", 54, Property::fmRepeaterOffset, StatusForm::FloatText},
    {"tx_offset_freq", 55, Property::txOffsetFreq, StatusForm::FloatText},
    {"repeater_offset_dir", 56, Property::repeaterOffsetDir, StatusForm::Text},
    {"fm_tone_burst", 57, Property::fmToneBurstEnabled, StatusForm::Boolean},
    {"fm_deviation", 58, Property::fmDeviation, StatusForm::Integer},
    {"dfm_pre_de_emphasis", 59, Property::fmPreDeEmphasis, StatusForm::Boolean},
    {"post_demod_low", 60, Property::postDemodLo, StatusForm::Integer},
    {"post_demod_high", 61, Property::postDemodHi, StatusForm::Integer},
    {"rtty_mark", 62, Property::rttyMark, StatusForm::Integer},
    {"rtty_shift", 63, Property::rttyShift, StatusForm::Integer},
    {"digl_offset", 64, Property::diglOffset, StatusForm::Integer},
    {"digu_offset", 65, Property::diguOffset, StatusForm::Integer},
    {"post_demod_bypass", 66, Property::postDemodBypassEnabled, StatusForm::Boolean},
    {"rfgain", 67, Property::rfGain, StatusForm::Integer},
    {"wnb", 68, Property::sliceWnbEnabled, StatusForm::Integer},
    {"wnb_level", 69, Property::sliceWnbLevel, StatusForm::Integer},
    {"detached", 70, Property::detached, StatusForm::Integer},
    {"nr2", 71, Property::sliceNr2Enabled, StatusForm::Integer},
    {"tx_ant_list", 72, Property::txAntList, StatusForm::List},
    {"client_handle", 73, Property::clientHandle, StatusForm::Text},
    {"index_letter", 74, Property::indexLetter, StatusForm::Text},
    {"audio_level", 75, Property::sliceAudioLevel, StatusForm::Integer},
    {"sample_rate", 76, Property::sliceSampleRate, StatusForm::Text},
};
constexpr int statusKeyCount = int(std::size(statusKeys));
// This checks the number of rows, not their order or codes, so those must be kept in step by hand.
static_assert(statusKeyCount == 76);

// Line ends count as separators along with blanks, so a CR or LF at the end of a line does not
// become part of the last value.
bool endsValue(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\r';
}

// The value in the key's form.
QVariant readValue(StatusForm form, QStringView text)
{
    switch (form) {
    case StatusForm::Text:
        return text.toString();
    case StatusForm::Integer:
        // Switches listed as Integer, such as "nr", are therefore held as numbers rather than
        // flags, and readers have to accept both.
        return QVariant(BoxedValue::leadingInteger(text));
    case StatusForm::Boolean:
        return QVariant(BoxedValue::leadingInteger(text) != 0);
    case StatusForm::Float:
    case StatusForm::FloatText:
        return QVariant(BoxedValue::leadingReal(text));
    case StatusForm::List:
        // Empty parts are kept: "A,,B" gives three entries, and an empty value gives a list with
        // one empty text.
        return QVariant(text.toString().split(u','));
    case StatusForm::Play:
        // The whole value must match, including case; "1x" or "Enabled" reads as false.
        return QVariant(text == u"enabled" || text == u"1");
    case StatusForm::Owner:
        // A QVariant holding an empty text is still valid, so the property becomes present and
        // empty rather than absent.
        return QVariant(QString());
    case StatusForm::InUse:
    case StatusForm::Dropped:
        // These two are handled in applyStatusPair before readValue is reached; the cases are
        // listed to keep the switch complete.
        break;
    }
    return {};
}

} // namespace

const QHash<QString, int> &Slice::statusSliceTokens()
{
    // A function-local static is initialised once even if two threads arrive together, which
    // matters because first lines and later lines are parsed on different queues. After that the
    // table is only read.
    static const QHash<QString, int> tokens = [] {
        QHash<QString, int> table;
        for (const StatusKey &entry : statusKeys)
            table.insert(QString::fromLatin1(entry.key), entry.code);
        return table;
    }();
    return tokens;
}

// Walks the text once from left to right, handing each word to applyStatusPair and continuing
// where that stopped. Must run on a slice owned by a shared_ptr, since applyStatus calls
// shared_from_this. An empty or blank text changes nothing.
void Slice::statusParser(QStringView status, bool immediate)
{
    qsizetype at = 0;
    while (at < status.size()) {
        while (at < status.size() && endsValue(status[at]))
            ++at;
        // Trailing separators can bring the position to the end, where no word is left to apply.
        if (at < status.size())
            at = applyStatusPair(status, at, immediate);
    }
}

// Applies the pair starting at `at` and answers where the next one may start;
// always past `at`, never past the end of the text.
qsizetype Slice::applyStatusPair(QStringView status, qsizetype at, bool immediate)
{
    qsizetype keyEnd = at;
    // Stopping at a separator as well as at "=" keeps a bare word from swallowing the next pair:
    // in "foo mode=USB" the key scan ends after "foo", and "mode" is read on its own next time.
    while (keyEnd < status.size() && status[keyEnd] != u'=' && !endsValue(status[keyEnd]))
        ++keyEnd;
    if (keyEnd >= status.size() || status[keyEnd] != u'=')
        return keyEnd; // a word without "=": nothing to store
    qsizetype valueEnd = keyEnd + 1;
    // Only a separator ends the value, so a further "=" stays part of it. For "mode=" the value is
    // empty and an empty text is stored.
    while (valueEnd < status.size() && !endsValue(status[valueEnd]))
        ++valueEnd;
    // A view into the caller's text, valid only during this call; readValue makes the copies that
    // queued jobs keep.
    const QStringView value = status.sliced(keyEnd + 1, valueEnd - keyEnd - 1);

    // Codes start at 1, so 0 can stand for an unknown key. The lookup is case-sensitive.
    const int code = statusSliceTokens().value(status.sliced(at, keyEnd - at).toString(), 0);
    if (code < 1 || code > statusKeyCount)
        return valueEnd; // not a slice key: skipped with its value
    // "mode" has code 2 and so takes the row at index 1.
    const StatusKey &entry = statusKeys[code - 1];
    switch (entry.form) {
    case StatusForm::Dropped:
        break;
    case StatusForm::InUse: {
        const bool inUse = BoxedValue::leadingInteger(value) != 0;
        // The hook runs at once on the parsing thread, before the false value is stored or
        // announced.
        if (!inUse)
            youAreBeingDeleted();
        applyStatus(entry.property, QVariant(inUse), immediate);
        break;
    }
    default:
        applyStatus(entry.property, readValue(entry.form, value), immediate);
        break;
    }
    // The separator itself is left for statusParser to skip.
    return valueEnd;
}

// Both paths store without going through setValue. That would send a command, and each value the
// radio reports would be sent back to it.
void Slice::applyStatus(Property property, const QVariant &newValue, bool immediate)
{
    const DispatchQueuePtr main = DispatchQueue::main();
    // The jobs hold a strong reference, so a slice dropped by its other owners lives on until its
    // announcements have run.
    const std::shared_ptr<Slice> self = shared_from_this();
    if (immediate) {
        // Stored on the calling thread in line order, so if a key appears twice its last value is
        // what remains.
        storeQuietly(property, newValue);
        // The value is stored already: the late job only announces, so a
        // newer value stored in the meantime is never put back to this one.
        main->after(std::chrono::milliseconds(1), [self, property] {
            const QString name = propertyName(property);
            // The new value is already in place here, so a listener reading the property on this
            // signal gets the new value, unlike on the queued path below.
            emit self->propertyWillChange(name);
            emit self->propertyDidChange(name);
        });
        return;
    }
    // Until this job runs, readers still get the previous value. The job carries its own copy, and
    // a value set by a setter after parsing but before the job is replaced by the reported one.
    main->async([self, property, newValue] { self->storeAndAnnounce(property, newValue); });
}
