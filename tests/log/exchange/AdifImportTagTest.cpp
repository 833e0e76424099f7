/*
 * Checks that AdifImportTags::lookup gives each known tag name its own enumerator and everything
 * else Unknown. The name table and the enumeration are tied by position alone, so a tag added to
 * or moved in one must be added or moved at the same place in the other.
 */
#include "log/exchange/AdifImportTag.h"

#include <gtest/gtest.h>

namespace {

// In the order of the enumeration, which starts with Unknown.
const char *const knownTags[] = {
        "PROGRAMID",
        "CALL",
        "NAME",
        "AGE",
        "ADDRESS",
        "STATE",
        "VE_PROV",
        "QSL_VIA",
        "QTH",
        "CONT",
        "DXCC",
        "COUNTRY",
        "DXCC_PREF",
        "FREQ",
        "FREQ_RX",
        "BAND",
        "BAND_RX",
        "SUBMODE",
        "MODE",
        "APP_LOTW_MODE",
        "APP_LOTW_MODEGROUP",
        "TX_PWR",
        "SAT_NAME",
        "SAT_MODE",
        "QSO_DATE",
        "QSO_DATE_OFF",
        "TIME_ON",
        "TIME_OFF",
        "GRIDSQUARE",
        "VUCC_GRIDS",
        "LAT",
        "LON",
        "DISTANCE",
        "ANT_AZ",
        "ANT_EL",
        "RST_SENT",
        "RST_RCVD",
        "QSL_RCVD",
        "EQSL_QSL_RCVD",
        "LOTW_QSL_RCVD",
        "LOTW_QSLRDATE",
        "QSLRDATE",
        "APP_QRZLOG_QSLDATE",
        "APP_QRZLOG_LOGID",
        "QSL_SENT",
        "QSLSDATE",
        "CONTEST_ID",
        "SRX_STRING",
        "STX_STRING",
        "SRX",
        "STX",
        "CNTY",
        "IOTA",
        "SOTA_REF",
        "POTA_REF",
        "WWFF_REF",
        "SKCC",
        "TEN_TEN",
        "ITUZ",
        "CQZ",
        "SIG_INFO",
        "SIG",
        "EMAIL",
        "WEB",
        "STATION_CALLSIGN",
        "OPERATOR",
        "MY_GRIDSQUARE",
        "MY_VUCC_GRIDS",
        "MY_RIG",
        "MY_IOTA",
        "MY_SOTA_REF",
        "MY_POTA_REF",
        "MY_WWFF_REF",
        "MY_SIG",
        "MY_CNTY",
        "MY_STATE",
        "MY_SIG_INFO",
        "COMMENT",
        "QSL_COMMENT",
        "NOTES",
        "MY_ANTENNA",
        "APP_NETLOGGER_CLUBMEMBERID",
        "APP_NETLOGGER_NET",
};

TEST(AdifImportTagTest, EveryKnownTagIsFoundAsItself)
{
    // Unknown takes value 0, hence the shift by one: PROGRAMID at index 0 must give 1 and CALL at
    // index 1 must give 2. A name out of place fails under its own text. The loop runs over the
    // table, so a new enumerator is covered only once its name stands there.
    for (size_t i = 0; i < std::size(knownTags); ++i)
        EXPECT_EQ(AdifImportTags::lookup(QByteArrayView(knownTags[i])), AdifImportTag(i + 1)) << knownTags[i];
}

TEST(AdifImportTagTest, OtherTagsAreUnknown)
{
    // Near misses of known tags: one letter short, one too many, lower case, or only the beginning
    // of longer names. A match must therefore be exact and in upper case. The empty name and one
    // longer than every table entry cover the ends of the length range.
    for (const char *tag : {"", "CAL", "CALLS", "call", "ADIF_VER", "PROGRAMVERSION", "MY_DXCC", "PROP_MODE",
                            "APP_NETLOGGER", "MY_VUCC_GRID", "A_TAG_NAME_FAR_LONGER_THAN_ANY_ADIF_TAG"})
        EXPECT_EQ(AdifImportTags::lookup(QByteArrayView(tag)), AdifImportTag::Unknown) << tag;
}

} // namespace
