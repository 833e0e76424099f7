// The transmitter's and the transmit interlock's status lines.
#include "sdr/radio/Radio.h"

#include "platform/DispatchQueue.h"
#include "sdr/radio/RadioStatusStores.h"
#include "sdr/radio/StatusKeyWalk.h"
#include "sdr/radio/StatusScanner.h"
#include "sdr/radio/StatusTokenTables.h"

#include <QHash>

namespace {

using TxKey = StatusTransmitKey;

// What each transmit key stores; the iambic mode and the keys absent here
// ("monitor", "mon_gain") are handled apart or dropped.
const QHash<int, RadioStatusStore> &transmitKeyStores()
{
    using M = RadioStateModel;
    // Built once, on the first call, and shared by later ones. Two pairs of keys end in the same
    // store: AmCarrierLevel with AmCarrlerLevel, and Vox with VoxEnable. Either spelling on a
    // status line therefore sets the same value, and removing one entry would silently drop that
    // spelling.
    static const QHash<int, RadioStatusStore> stores{
        {int(TxKey::Freq), &M::storeTransmitFrequency},
        {int(TxKey::Lo), &M::storeTransmitFilterLo},
        {int(TxKey::Hi), &M::storeTransmitFilterHi},
        {int(TxKey::Rfpower), &M::storeRfPowerLevel},
        {int(TxKey::MaxPowerLevel), &M::storeMaxPowerLevel},
        {int(TxKey::Tunepower), &M::storeTunePowerLevel},
        {int(TxKey::AmCarrierLevel), &M::storeAmCarrierLevel},
        {int(TxKey::AmCarrlerLevel), &M::storeAmCarrierLevel},
        {int(TxKey::MicLevel), &M::storeMicLevel},
        {int(TxKey::MicSelection), &M::storeMicSelection},
        {int(TxKey::MicBoost), &M::storeMicBoost},
        {int(TxKey::MicBias), &M::storeMicBias},
        {int(TxKey::MicAcc), &M::storeMicAccEnabled},
        {int(TxKey::Compander), &M::storeCompanderEnabled},
        {int(TxKey::CompanderLevel), &M::storeCompanderLevel},
        {int(TxKey::SpeechProcessorEnable), &M::storeSpeechProcEnabled},
        {int(TxKey::SpeechProcessorLevel), &M::storeSpeechProcLevel},
        {int(TxKey::NoiseGateLevel), &M::storeNoiseGateLevel},
        {int(TxKey::Pitch), &M::storeCwPitch},
        {int(TxKey::Speed), &M::storeCwSpeed},
        {int(TxKey::Iambic), &M::storeCwIambicEnabled},
        {int(TxKey::SwapPaddles), &M::storeCwSwapPaddles},
        {int(TxKey::BreakIn), &M::storeCwBreakinEnabled},
        {int(TxKey::BreakInDelay), &M::storeCwBreakinDelay},
        {int(TxKey::Vox), &M::storeVoxEnabled},
        {int(TxKey::VoxEnable), &M::storeVoxEnabled},
        {int(TxKey::VoxLevel), &M::storeVoxLevel},
        {int(TxKey::VoxDelay), &M::storeVoxDelay},
        {int(TxKey::VoxVisible), &M::storeVoxVisible},
        {int(TxKey::Tune), &M::storeTuneEnabled},
        {int(TxKey::HwalcEnabled), &M::storeHwAlcEnabled},
        {int(TxKey::MetInRx), &M::storeMetInRxEnabled},
        {int(TxKey::Dax), &M::storeTxDaxEnabled},
        {int(TxKey::Inhibit), &M::storeTxInhibit},
        {int(TxKey::ShowTxInWaterfall), &M::storeTxInWaterfall},
        {int(TxKey::Sidetone), &M::storeSidetone},
        {int(TxKey::MonGainCw), &M::storeSidetoneGain},
        {int(TxKey::MonPanCw), &M::storeSidetonePan},
        {int(TxKey::SbMonitor), &M::storePhMonitor},
        {int(TxKey::MonGainSb), &M::storeMonitorPHGain},
        {int(TxKey::MonPanSb), &M::storeMonitorPHPan},
        {int(TxKey::CwlEnabled), &M::storeCwlEnabled},
        {int(TxKey::RawIqEnable), &M::storeRawIQEnabled},
        {int(TxKey::TxFilterChangesAllowed), &M::storeTxFilterChangesAllowed},
        {int(TxKey::TxRfPowerChangesAllowed), &M::storeTxRfPowerChangesAllowed},
        {int(TxKey::Synccwx), &M::storeSyncCWX},
        {int(TxKey::MonAvailable), &M::storeMonAvailable},
        {int(TxKey::TxSliceMode), &M::storeTxSliceMode},
        {int(TxKey::TxAntenna), &M::storeTxAntenna},
    };
    // The same static table comes back on each call, so iterators taken from separate calls can be
    // compared with each other.
    return stores;
}

// Chooses how the walk reads a key's value from the kind of store the key has, so an entry in the
// table settles both reading and storing. A code without a store reads as Integer. The iambic mode
// depends on that fallback, because its branch in parseTransmitToken uses value.integer.
StatusValueReader transmitKeyReader(int code)
{
    const auto found = transmitKeyStores().constFind(code);
    return found == transmitKeyStores().constEnd() ? StatusValueReader::Integer
                                                    : readerForStore(*found, StatusValueReader::Word);
}

using LockKey = StatusInterlockKey;

// The interlock's values are read as words and converted when stored.
const QHash<int, RadioStatusStore> &interlockKeyStores()
{
    using M = RadioStateModel;
    // The State key has no entry because parseInterlockToken turns its word into a code of its
    // own. A new key needs only a line here, provided the token table knows its name.
    static const QHash<int, RadioStatusStore> stores{
        {int(LockKey::Timeout), &M::storeInterlockTimeoutValue},
        {int(LockKey::AccTxreqEnable), &M::storeAccTxReqEnable},
        {int(LockKey::RcaTxreqEnable), &M::storeRcaTxReqEnable},
        {int(LockKey::AccTxreqPolarity), &M::storeAccTxReqPolarity},
        {int(LockKey::RcaTxreqPolarity), &M::storeRcaTxReqPolarity},
        {int(LockKey::PttDelay), &M::storePttDelay},
        {int(LockKey::Tx1Delay), &M::storeTx1Delay},
        {int(LockKey::Tx2Delay), &M::storeTx2Delay},
        {int(LockKey::Tx3Delay), &M::storeTx3Delay},
        {int(LockKey::AccTxDelay), &M::storeAccTxDelay},
        {int(LockKey::TxDelay), &M::storeTxDelay},
        {int(LockKey::Source), &M::storePttSource},
        {int(LockKey::Reason), &M::storeInterlockReason},
        {int(LockKey::Tx1Enabled), &M::storeTx1Enabled},
        {int(LockKey::Tx2Enabled), &M::storeTx2Enabled},
        {int(LockKey::Tx3Enabled), &M::storeTx3Enabled},
        {int(LockKey::AccTxEnabled), &M::storeAccTxEnabled},
        {int(LockKey::TxAllowed), &M::storeTxAllowed},
        {int(LockKey::Amplifier), &M::storeAmplifierHandles},
        {int(LockKey::TxClientHandle), &M::storeTxClientHandle},
    };
    return stores;
}

// A word as the integer reader would have read it: its leading integer.
StatusValue fromWord(const RadioStatusStore &store, const QString &word)
{
    // The word is kept even for a store that takes a number, and a text store gets it unchanged,
    // with integer left at 0.
    StatusValue value;
    value.text = word;
    // Other stores get the leading integer, held to 32 bits: "250" gives 250, "abc" gives 0 and
    // "3000000000" gives 2147483647. A word that is no number therefore stores 0 here, whereas the
    // transmit parser's numeric readers skip such a key.
    if (!std::holds_alternative<RadioTextStore>(store))
        value.integer = StatusKeyWalk::integerFromText(word);
    return value;
}

} // namespace

// Walks the whole line and handles each known key in turn: the iambic mode becomes a letter, the
// two power keys may be held back, and the rest go through the store table. The second argument
// has no influence on the parsing.
void Radio::parseTransmitToken(StatusScanner &scanner, bool)
{
    StatusKeyWalk::walk(
        scanner, tokenTables().statusTransmitTokens, transmitKeyReader,
        [this](int code, const StatusValue &value) {
            // The walk hands over plain integers, and the cast relies on the token table using the
            // enum's own values as codes.
            const TxKey key = TxKey(code);
            if (key == TxKey::IambicMode) {
                // The letter is worked out before publishing and captured by value, because the
                // value belongs to the walk's current step and may be gone when the job runs. A 0
                // publishes "A" and a 1 publishes "B".
                publish([mode = StatusKeyWalk::iambicModeChoice(value.integer)](Radio &radio) {
                    radio.storeCwIambicMode(mode);
                });
                return;
            }
            // The power keys wait while tuning: the radio reports the tune
            // power there, which must not overwrite the operating power. The
            // flag is the one stored so far; a "tune" earlier on this line is
            // still on its way to the main queue.
            if ((key == TxKey::Rfpower || key == TxKey::Tunepower) && dropsPowerStatus())
                return;
            // A known key without a store ends here without effect. The walk has already consumed
            // its value, so the next key is read from the right place.
            const auto found = transmitKeyStores().constFind(code);
            if (found != transmitKeyStores().constEnd())
                publishStatusValue(*this, *found, value);
        },
        QStringLiteral("parseTransmitToken"));
}

// Shares the walk with the transmit parser but reads each value as a word. Reading a word cannot
// fail, so no key is skipped here for not being a number; fromWord does the conversion afterwards.
void Radio::parseInterlockToken(StatusScanner &scanner)
{
    StatusKeyWalk::walk(
        scanner, tokenTables().statusInterlockTokens, [](int) { return StatusValueReader::Word; },
        [this](int code, const StatusValue &value) {
            if (LockKey(code) == LockKey::State) {
                // The state's name is looked up before publishing, so the job carries only the
                // result. A name the table does not hold becomes an empty optional, which is still
                // passed to storeInterlockState rather than dropped.
                publish([state = StatusKeyWalk::codeValue(tokenTables().statusInterlockStateTokens, value.text)](
                            Radio &radio) { radio.storeInterlockState(state); });
                return;
            }
            // Only codes with a store are published; the store found here also tells fromWord
            // whether the word must be converted.
            const auto found = interlockKeyStores().constFind(code);
            if (found != interlockKeyStores().constEnd())
                publishStatusValue(*this, *found, fromWord(*found, value.text));
        },
        QStringLiteral("parseInterlockToken"));
}
