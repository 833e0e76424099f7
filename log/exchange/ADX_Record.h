/*
 * Holds one contact's element texts as plain strings, with no conversion or checking here. The
 * list ADX_RECORD_FIELDS is the one source for both halves: expanded in the class it declares a
 * QString per row, and expanded in modelClassDescription it registers the matching element with a
 * function that fills that string. A new element therefore needs one new row and nothing else in
 * this class. The list stays defined after the class because the source file expands it too.
 */
#pragma once

#include "core/XMLModelObject.h"

#include <QString>

// The element texts of one RECORD of an ADX document, as the XML reader
// delivers them: each declared child element to its string property, empty
// until its element arrives with text. Undeclared elements are dropped; the
// attributes of any element inside the record land in rawAttributes.
class ADX_Record : public XMLModelObject
{
public:
    // Element, property, setter name.
#define ADX_RECORD_FIELDS(X) \
    X(QSO_DATE, qsoDate, "setQsoDate") \
    X(QSO_DATE_OFF, qsoDateOff, "setQsoDateOff") \
    X(TIME_ON, timeOn, "setTimeOn") \
    X(TIME_OFF, timeOff, "setTimeOff") \
    X(CALL, call, "setCall") \
    X(NAME, name, "setName") \
    X(AGE, age, "setAge") \
    X(ADDRESS, address, "setAddress") \
    X(STATE, state, "setState") \
    X(VE_PROV, ve_prov, "setVe_prov") \
    X(QSL_VIA, qsl_via, "setQsl_via") \
    X(QTH, qth, "setQth") \
    X(DXCC_PREF, dxcc_pref, "setDxcc_pref") \
    X(TX_PWR, tx_pwr, "setTx_pwr") \
    X(SAT_NAME, sat_name, "setSat_name") \
    X(SRX_STRING, srx_string, "setSrx_string") \
    X(STX_STRING, stx_string, "setStx_string") \
    X(SRX, srx, "setSrx") \
    X(STX, stx, "setStx") \
    X(CNTY, cnty, "setCnty") \
    X(WWFF_REF, wwff, "setWwff") \
    X(COUNTRY, dxcc_country, "setDxcc_country") \
    X(USERDEF, userDef, "setUserDef") \
    X(SAT_MODE, sat_mode, "setSat_mode") \
    X(GRIDSQUARE, gridsquare, "setGridsquare") \
    X(VUCC_GRIDS, vucc_grids, "setVucc_grids") \
    X(LAT, lat, "setLat") \
    X(LON, lon, "setLon") \
    X(DISTANCE, distance, "setDistance") \
    X(ANT_AZ, ant_az, "setAnt_az") \
    X(ANT_EL, ant_el, "setAnt_el") \
    X(RST_SENT, rst_sent, "setRst_sent") \
    X(RST_RCVD, rst_rcvd, "setRst_rcvd") \
    X(QSL_SENT, qsl_sent, "setQsl_sent") \
    X(QSL_RCVD, qsl_rcvd, "setQsl_rcvd") \
    X(QSLRDATE, qslrdate, "setQslrdate") \
    X(QSLSDATE, qslsdate, "setQslsdate") \
    X(CONTEST_ID, contest_id, "setContest_id") \
    X(IOTA, iota, "setIota") \
    X(SOTA_REF, sota, "setSota") \
    X(MY_SOTA_REF, my_sota, "setMy_sota") \
    X(POTA_REF, pota, "setPota") \
    X(MY_POTA_REF, my_pota, "setMy_pota") \
    X(MY_WWFF_REF, my_wwff, "setMy_wwff") \
    X(EMAIL, email, "setEmail") \
    X(SKCC, skcc, "setSkcc") \
    X(ITUZ, ituz, "setItuz") \
    X(CQZ, cqz, "setCqz") \
    X(TEN_TEN, ten_ten, "setTen_ten") \
    X(COMMENT, comment, "setComment") \
    X(QSL_COMMENT, qsl_comment, "setQsl_comment") \
    X(NOTES, notes, "setNotes") \
    X(OPERATOR, operator_me, "setOperator_me") \
    X(STATION_CALLSIGN, station_callsign, "setStation_callsign") \
    X(MY_GRIDSQUARE, my_gridsquare, "setMy_gridsquare") \
    X(MY_RIG, my_rig, "setMy_rig") \
    X(MY_ANTENNA, my_antenna, "setMy_antenna") \
    X(MY_CNTY, my_cnty, "setMy_cnty") \
    X(MY_STATE, my_state, "setMy_state") \
    X(BAND, band, "setBand") \
    X(BAND_RX, band_rx, "setBand_rx") \
    X(MODE, mode, "setMode") \
    X(SUBMODE, submode, "setSubmode") \
    X(FREQ, freq, "setFreq") \
    X(FREQ_RX, freq_rx, "setFreq_rx") \
    X(DXCC, dxcc_numeric, "setDxcc_numeric") \
    X(WEB, web, "setWeb") \

// Takes the middle column of a row and ignores the other two: X(CALL, call, "setCall") becomes
// QString call. Property names need not follow the element, as with COUNTRY in dxcc_country, DXCC
// in dxcc_numeric and OPERATOR in operator_me, operator being a C++ keyword. The list's last row
// also closes with a backslash, so the blank line after it is what ends the list; without it this
// define would be swallowed into the list.
#define ADX_RECORD_PROPERTY(element, property, setter) QString property;
    ADX_RECORD_FIELDS(ADX_RECORD_PROPERTY)
#undef ADX_RECORD_PROPERTY

    static const XMLModelClass &modelClassDescription();
    // Lets a reader that holds just an XMLModelObject reach the table of the concrete class.
    const XMLModelClass &modelClass() const override { return modelClassDescription(); }
};
