/*
 * Turns the upper-case name of an ADIF field into its AdifImportTag through a fixed hash table, so
 * that an import needs no string map. The table is filled at compile time from the list of names,
 * each in the first free slot at or after its hash, and is not changed afterwards. A lookup first
 * turns away lengths that cannot match, then hashes the name the same way and walks the slots
 * until a name agrees byte for byte or an empty slot ends the search. Building and searching must
 * share the hash and the step, or names would be missed.
 */
#include "log/exchange/AdifImportTag.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

struct TagName
{
    std::string_view name;
    AdifImportTag tag;
};

// Names must be in upper case, since the comparison is exact. The order has no effect on what is
// found. A tag added here also needs a case in one of the field groups of AdifRecordMapper, or its
// fields count as not recognised.
constexpr TagName tagNames[] = {
    {"PROGRAMID", AdifImportTag::PROGRAMID},
    {"CALL", AdifImportTag::CALL},
    {"NAME", AdifImportTag::NAME},
    {"AGE", AdifImportTag::AGE},
    {"ADDRESS", AdifImportTag::ADDRESS},
    {"STATE", AdifImportTag::STATE},
    {"VE_PROV", AdifImportTag::VE_PROV},
    {"QSL_VIA", AdifImportTag::QSL_VIA},
    {"QTH", AdifImportTag::QTH},
    {"CONT", AdifImportTag::CONT},
    {"DXCC", AdifImportTag::DXCC},
    {"COUNTRY", AdifImportTag::COUNTRY},
    {"DXCC_PREF", AdifImportTag::DXCC_PREF},
    {"FREQ", AdifImportTag::FREQ},
    {"FREQ_RX", AdifImportTag::FREQ_RX},
    {"BAND", AdifImportTag::BAND},
    {"BAND_RX", AdifImportTag::BAND_RX},
    {"SUBMODE", AdifImportTag::SUBMODE},
    {"MODE", AdifImportTag::MODE},
    {"APP_LOTW_MODE", AdifImportTag::APP_LOTW_MODE},
    {"APP_LOTW_MODEGROUP", AdifImportTag::APP_LOTW_MODEGROUP},
    {"TX_PWR", AdifImportTag::TX_PWR},
    {"SAT_NAME", AdifImportTag::SAT_NAME},
    {"SAT_MODE", AdifImportTag::SAT_MODE},
    {"QSO_DATE", AdifImportTag::QSO_DATE},
    {"QSO_DATE_OFF", AdifImportTag::QSO_DATE_OFF},
    {"TIME_ON", AdifImportTag::TIME_ON},
    {"TIME_OFF", AdifImportTag::TIME_OFF},
    {"GRIDSQUARE", AdifImportTag::GRIDSQUARE},
    {"VUCC_GRIDS", AdifImportTag::VUCC_GRIDS},
    {"LAT", AdifImportTag::LAT},
    {"LON", AdifImportTag::LON},
    {"DISTANCE", AdifImportTag::DISTANCE},
    {"ANT_AZ", AdifImportTag::ANT_AZ},
    {"ANT_EL", AdifImportTag::ANT_EL},
    {"RST_SENT", AdifImportTag::RST_SENT},
    {"RST_RCVD", AdifImportTag::RST_RCVD},
    {"QSL_RCVD", AdifImportTag::QSL_RCVD},
    {"EQSL_QSL_RCVD", AdifImportTag::EQSL_QSL_RCVD},
    {"LOTW_QSL_RCVD", AdifImportTag::LOTW_QSL_RCVD},
    {"LOTW_QSLRDATE", AdifImportTag::LOTW_QSLRDATE},
    {"QSLRDATE", AdifImportTag::QSLRDATE},
    {"APP_QRZLOG_QSLDATE", AdifImportTag::APP_QRZLOG_QSLDATE},
    {"APP_QRZLOG_LOGID", AdifImportTag::APP_QRZLOG_LOGID},
    {"QSL_SENT", AdifImportTag::QSL_SENT},
    {"QSLSDATE", AdifImportTag::QSLSDATE},
    {"CONTEST_ID", AdifImportTag::CONTEST_ID},
    {"SRX_STRING", AdifImportTag::SRX_STRING},
    {"STX_STRING", AdifImportTag::STX_STRING},
    {"SRX", AdifImportTag::SRX},
    {"STX", AdifImportTag::STX},
    {"CNTY", AdifImportTag::CNTY},
    {"IOTA", AdifImportTag::IOTA},
    {"SOTA_REF", AdifImportTag::SOTA_REF},
    {"POTA_REF", AdifImportTag::POTA_REF},
    {"WWFF_REF", AdifImportTag::WWFF_REF},
    {"SKCC", AdifImportTag::SKCC},
    {"TEN_TEN", AdifImportTag::TEN_TEN},
    {"ITUZ", AdifImportTag::ITUZ},
    {"CQZ", AdifImportTag::CQZ},
    {"SIG_INFO", AdifImportTag::SIG_INFO},
    {"SIG", AdifImportTag::SIG},
    {"EMAIL", AdifImportTag::EMAIL},
    {"WEB", AdifImportTag::WEB},
    {"STATION_CALLSIGN", AdifImportTag::STATION_CALLSIGN},
    {"OPERATOR", AdifImportTag::OPERATOR},
    {"MY_GRIDSQUARE", AdifImportTag::MY_GRIDSQUARE},
    {"MY_VUCC_GRIDS", AdifImportTag::MY_VUCC_GRIDS},
    {"MY_RIG", AdifImportTag::MY_RIG},
    {"MY_IOTA", AdifImportTag::MY_IOTA},
    {"MY_SOTA_REF", AdifImportTag::MY_SOTA_REF},
    {"MY_POTA_REF", AdifImportTag::MY_POTA_REF},
    {"MY_WWFF_REF", AdifImportTag::MY_WWFF_REF},
    {"MY_SIG", AdifImportTag::MY_SIG},
    {"MY_CNTY", AdifImportTag::MY_CNTY},
    {"MY_STATE", AdifImportTag::MY_STATE},
    {"MY_SIG_INFO", AdifImportTag::MY_SIG_INFO},
    {"COMMENT", AdifImportTag::COMMENT},
    {"QSL_COMMENT", AdifImportTag::QSL_COMMENT},
    {"NOTES", AdifImportTag::NOTES},
    {"MY_ANTENNA", AdifImportTag::MY_ANTENNA},
    {"APP_NETLOGGER_CLUBMEMBERID", AdifImportTag::APP_NETLOGGER_CLUBMEMBERID},
    {"APP_NETLOGGER_NET", AdifImportTag::APP_NETLOGGER_NET},
};

// Four times as many slots as tags keeps the probe runs short.
constexpr size_t slotCount = 512;
// Works as a remainder because slotCount is a power of two: slot 511 plus one, masked, is slot 0
// again.
constexpr size_t slotMask = slotCount - 1;

// A few characters and the length tell the known tags well enough apart;
// collisions only lengthen a probe run.
constexpr quint32 hashOf(const char *tag, size_t length)
{
    // The length must be at least 1: with 0, tag[length - 1] would read in front of the text.
    // Arithmetic is unsigned and wraps, so it gives the same value at compile time and at run
    // time.
    quint32 hash = quint32(length) * 2654435761u;
    hash ^= quint8(tag[0]) * 0x01000193u;
    hash ^= quint8(tag[length - 1]) * 0x5bd1e995u;
    // Tells apart names that agree in length and both ends, such as SRX and STX.
    hash ^= quint8(tag[length / 2]) * 0x27d4eb2du;
    hash ^= quint8(tag[length / 3]) * 0x165667b1u;
    // The table keeps only the low nine bits, so the high ones are folded into them first.
    return hash ^ (hash >> 15);
}

template <typename Word>
Word wordAt(const char *bytes)
{
    Word word;
    // Copying allows any alignment, which a cast pointer would not. Byte order is no matter, as
    // words are only tested for equality.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Tags are a few bytes long: compared a word at a time (the first and the
// last word overlap for lengths that are no multiple of the word), with no
// loop to mispredict for the tags of nearly every record.
bool sameBytes(const char *first, const char *second, size_t length)
{
    if (length >= 8) {
        // Stops short of the last word, which the return below compares. For 11 bytes the loop
        // takes 0 to 7 and the return 3 to 10; for 8 bytes the loop does not run.
        for (size_t i = 0; i + 8 < length; i += 8) {
            if (wordAt<quint64>(first + i) != wordAt<quint64>(second + i))
                return false;
        }
        return wordAt<quint64>(first + length - 8) == wordAt<quint64>(second + length - 8);
    }
    if (length >= 4)
        return wordAt<quint32>(first) == wordAt<quint32>(second)
               && wordAt<quint32>(first + length - 4) == wordAt<quint32>(second + length - 4);
    for (size_t i = 0; i < length; ++i) {
        if (first[i] != second[i])
            return false;
    }
    return true;
}

class TagTable
{
public:
    constexpr TagTable()
    {
        for (qint16 &slot : m_slots)
            slot = -1;
        for (size_t i = 0; i < std::size(tagNames); ++i) {
            const std::string_view name = tagNames[i].name;
            size_t slot = hashOf(name.data(), name.size()) & slotMask;
            // Ends only while a slot is free, so there must be more slots than names.
            while (m_slots[slot] >= 0)
                slot = (slot + 1) & slotMask;
            m_slots[slot] = qint16(i);
        }
    }

    AdifImportTag find(QByteArrayView tag) const
    {
        const size_t length = size_t(tag.size());
        // No entry is ever removed, so an empty slot proves that the name is not further on.
        for (size_t slot = hashOf(tag.data(), length) & slotMask; m_slots[slot] >= 0;
             slot = (slot + 1) & slotMask) {
            const TagName &candidate = tagNames[m_slots[slot]];
            // The lengths must agree before sameBytes runs, because it reads that many bytes from
            // both texts.
            if (candidate.name.size() == length && sameBytes(candidate.name.data(), tag.data(), length))
                return candidate.tag;
        }
        return AdifImportTag::Unknown;
    }

private:
    // Positions in tagNames, with -1 for an empty slot; the number of names must fit a qint16.
    std::array<qint16, slotCount> m_slots{};
};

// Built by the compiler: no start-up work and no guard on the way in.
constexpr TagTable tagTable;

} // namespace

AdifImportTag AdifImportTags::lookup(QByteArrayView upperCaseTag)
{
    // An empty name must not reach the hash. The longest name in the list has 26 characters, so
    // the limit costs no match; a longer name added to the list would need it raised.
    if (upperCaseTag.isEmpty() || upperCaseTag.size() > 32)
        return AdifImportTag::Unknown;
    return tagTable.find(upperCaseTag);
}
