/*
 * Fills the lookup tables of the status vocabulary and the filter presets, and hands them out as
 * one shared set. Each token table comes from a row list in the header, which a macro here turns
 * into token and code pairs for the StatusTokenTable constructor. The presets are written out
 * here, grouped by mode. The first call of StatusTokenTables::shared() runs the init functions,
 * and later calls return the same object.
 */
#include "sdr/radio/StatusTokenTables.h"

// insert replaces the code of a token already present, so row order decides: "mon_gain" first gets
// 23 and ends as 29. The row count is taken from the list, since the hash cannot show that a row
// was replaced.
StatusTokenTable::StatusTokenTable(std::initializer_list<std::pair<const char *, int>> rows)
    : m_rowCount(qsizetype(rows.size()))
{
    for (const auto &[token, code] : rows)
        m_codes.insert(QString::fromLatin1(token), code);
}

namespace {

// Keeps the token and code of a row and drops the enumerator name. The comma after the last row is
// allowed in a braced list.
#define STATUS_TOKEN_ROW(name, code, token) {token, code},

// A new table takes four steps: a row list in the header, an init function here, a field in
// StatusTokenTables, and its initializer at the same place in shared().
StatusTokenTable initStatusTokens() { return {STATUS_OBJECT_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusInterlockTokens() { return {STATUS_INTERLOCK_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusInterlockStateTokens() { return {STATUS_INTERLOCK_STATE_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusInterlockReasonTokens() { return {STATUS_INTERLOCK_REASON_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusRadioTokens() { return {STATUS_RADIO_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusAtuTokens() { return {STATUS_ATU_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusAtuStatusTokens() { return {STATUS_ATU_STATUS_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusTransmitTokens() { return {STATUS_TRANSMIT_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initXvtrTokens() { return {STATUS_XVTR_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initStatusWanTokens() { return {STATUS_WAN_TOKENS(STATUS_TOKEN_ROW)}; }
StatusTokenTable initClientTokens() { return {CLIENT_TOKENS(STATUS_TOKEN_ROW)}; }

#undef STATUS_TOKEN_ROW

struct Preset
{
    const char *label;
    // Edges in Hz, the transmit pair first. The rows below are written without field names, so
    // this order must not change on its own.
    qint64 txLo, txHi, lo, hi;
};

// Appends in row order, which becomes the display order, and writes the mode name into each
// FilterSpec as well as using it as the map key.
QList<FilterSpec> presets(const QString &mode, std::initializer_list<Preset> rows)
{
    QList<FilterSpec> list;
    for (const Preset &row : rows)
        list.append({QString::fromLatin1(row.label), mode, row.txLo, row.txHi, row.lo, row.hi});
    return list;
}

QMap<QString, QList<FilterSpec>> initFilterSpecs()
{
    QMap<QString, QList<FilterSpec>> filters;
    // The CW passbands lie evenly about zero, so each edge is half the labelled width: "250 Hz"
    // gives -125 to 125. Both transmit edges are 0.
    filters.insert(QStringLiteral("CW"),
                   presets(QStringLiteral("CW"), {{"10 Hz", 0, 0, -5, 5},
                                                  {"24 Hz", 0, 0, -12, 12},
                                                  {"50 Hz", 0, 0, -25, 25},
                                                  {"100 Hz", 0, 0, -50, 50},
                                                  {"250 Hz", 0, 0, -125, 125},
                                                  {"400 Hz", 0, 0, -200, 200},
                                                  {"500 Hz", 0, 0, -250, 250},
                                                  {"1 KHz", 0, 0, -500, 500}}));
    // The passbands start at 100 Hz and grow upwards: "1.5 KHz" ends at 100 + 1500 = 1600. USB and
    // DIGU share all edges, so only the label of the last row is passed in.
    const auto upper = [](const QString &mode, const char *lastLabel) {
        return presets(mode, {{"1 KHz", 100, 2800, 100, 1100},
                              {"1.5 KHz", 100, 2800, 100, 1600},
                              {"1.8 KHz", 100, 2800, 100, 1900},
                              {"2 KHz", 100, 2800, 100, 2100},
                              {"2.2 KHz", 100, 2800, 100, 2300},
                              {"2.4 KHz", 100, 2800, 100, 2500},
                              {"2.7 KHz", 100, 2800, 100, 2800},
                              {lastLabel, 100, 2800, 100, 3000}});
    };
    filters.insert(QStringLiteral("USB"), upper(QStringLiteral("USB"), "2.9 KHz"));
    filters.insert(QStringLiteral("DIGU"), upper(QStringLiteral("DIGU"), "2.8 KHz"));
    // The transmit edges of the lower sidebands stay positive, as the radio takes them.
    filters.insert(QStringLiteral("LSB"), presets(QStringLiteral("LSB"), {{"1 KHz", 100, 2800, -1100, -100},
                                                                          {"1.5 KHz", 100, 2800, -1600, -100},
                                                                          {"1.8 KHz", 100, 2800, -1900, -100},
                                                                          {"2 KHz", 100, 2800, -2100, -100},
                                                                          {"2.2 KHz", 100, 2800, -2300, -100},
                                                                          {"2.4 KHz", 100, 2800, -2500, -100},
                                                                          {"2.7 KHz", 100, 2800, -2800, -100},
                                                                          {"2.9 KHz", 100, 2800, -3000, -100}}));
    // Centred 2210 Hz below the carrier.
    filters.insert(QStringLiteral("DIGL"), presets(QStringLiteral("DIGL"), {{"270 Hz", 100, 2800, -2345, -2075},
                                                                            {"300 Hz", 100, 2800, -2360, -2060},
                                                                            {"500 Hz", 100, 2800, -2460, -1960},
                                                                            {"1 KHz", 100, 2800, -2710, -1710},
                                                                            {"1.2 KHz", 100, 2800, -2810, -1610}}));
    // The passband reaches equally far to both sides, and the upper transmit edge equals that
    // reach: "6 KHz" gives -3000 to 3000 with transmit edges 1 and 3000.
    const auto amplitude = [](const QString &mode) {
        return presets(mode, {{"5 KHz", 1, 2500, -2500, 2500},
                              {"6 KHz", 1, 3000, -3000, 3000},
                              {"8 KHz", 1, 4000, -4000, 4000},
                              {"10 KHz", 1, 5000, -5000, 5000},
                              {"12 KHz", 1, 6000, -6000, 6000},
                              {"14 KHz", 1, 7000, -7000, 7000},
                              {"16 KHz", 1, 8000, -8000, 8000},
                              {"20 KHz", 1, 10000, -10000, 10000}});
    };
    filters.insert(QStringLiteral("AM"), amplitude(QStringLiteral("AM")));
    filters.insert(QStringLiteral("SAM"), amplitude(QStringLiteral("SAM")));
    return filters;
}

} // namespace

// A function-local static is initialised by one thread while others that arrive wait for it, so
// the first call may come from any thread.
const StatusTokenTables &StatusTokenTables::shared()
{
    // Built once, on first use, and never changed.
    static const StatusTokenTables tables{initStatusTokens(),
                                          initStatusRadioTokens(),
                                          initStatusAtuTokens(),
                                          initStatusAtuStatusTokens(),
                                          initStatusTransmitTokens(),
                                          initStatusInterlockTokens(),
                                          initStatusInterlockStateTokens(),
                                          initStatusInterlockReasonTokens(),
                                          initXvtrTokens(),
                                          initStatusWanTokens(),
                                          initClientTokens(),
                                          initFilterSpecs()};
    return tables;
}
