/*
 * Holds the report's fixed column list and answers questions about a column by its identifier: its
 * title, whether it exists, whether it shows by default and under which key its visibility is
 * stored. The order of the list matters, since ReportTableModel turns a section number into an
 * identifier by its position there. The lookup tables are function-local statics, built on first
 * use and unchanged afterwards. Adding a column means an entry in the list, a title in the pairs
 * below and a value in ReportFields.
 */
#include "awards/report/ReportColumns.h"

#include <QHash>
#include <QSet>

#include <utility>

// A column's index here is its section number in the table model, so an entry put in the middle
// shifts the sections after it. Callers get a reference to the one shared list.
const QStringList &ReportColumns::identifiers()
{
    static const QStringList columns = {
        QStringLiteral("call"),          QStringLiteral("first_name"),   QStringLiteral("last_name"),
        QStringLiteral("qso_start"),     QStringLiteral("qso_done"),     QStringLiteral("rx_frequency"),
        QStringLiteral("tx_frequency"),  QStringLiteral("mode"),         QStringLiteral("band_rx"),
        QStringLiteral("band_tx"),       QStringLiteral("power"),        QStringLiteral("rst_sent"),
        QStringLiteral("rst_received"),  QStringLiteral("qsl_via"),      QStringLiteral("qsl_sent"),
        QStringLiteral("qsl_received"),  QStringLiteral("dxcc_country"), QStringLiteral("dxcc_id"),
        QStringLiteral("street"),        QStringLiteral("city"),         QStringLiteral("county"),
        QStringLiteral("state"),         QStringLiteral("postal_country"), QStringLiteral("zip"),
        QStringLiteral("iota"),          QStringLiteral("sota"),         QStringLiteral("my_sota"),
        QStringLiteral("pota"),          QStringLiteral("my_pota"),      QStringLiteral("wwff"),
        QStringLiteral("my_wwff"),       QStringLiteral("sig"),          QStringLiteral("my_sig"),
        QStringLiteral("my_county"),     QStringLiteral("my_state"),     QStringLiteral("postal_state"),
        QStringLiteral("skcc"),          QStringLiteral("cq_zone"),      QStringLiteral("itu"),
        QStringLiteral("ten_ten"),       QStringLiteral("grid"),         QStringLiteral("latitude"),
        QStringLiteral("longitude"),     QStringLiteral("email"),        QStringLiteral("url"),
        QStringLiteral("comments"),      QStringLiteral("my_grid"),      QStringLiteral("my_call"),
        QStringLiteral("my_rig"),        QStringLiteral("contest_id"),   QStringLiteral("srx"),
        QStringLiteral("stx"),           QStringLiteral("srx_numeric"),  QStringLiteral("stx_numeric"),
        QStringLiteral("satellite"),     QStringLiteral("azimuth"),      QStringLiteral("elevation"),
        QStringLiteral("distance")};
    return columns;
}

QString ReportColumns::title(const QString &identifier)
{
    static const QHash<QString, QString> titles = [] {
        // The pairs are read as Latin-1, so a title with characters beyond that set would come out
        // garbled. An identifier must match the list above letter for letter, or its column falls
        // back to the raw identifier.
        const std::pair<const char *, const char *> pairs[] = {
            {"call", "Call"}, {"first_name", "First Name"}, {"last_name", "Last Name"},
            {"qso_start", "Start (UTC)"}, {"qso_done", "End (UTC)"}, {"rx_frequency", "Freq RX"},
            {"tx_frequency", "Freq TX"}, {"mode", "Mode"}, {"band_rx", "Band"}, {"band_tx", "Band TX"},
            {"power", "Power"}, {"rst_sent", "RST S"}, {"rst_received", "RST R"}, {"qsl_via", "QSL Via"},
            {"qsl_sent", "QSL S"}, {"qsl_received", "QSL R"}, {"dxcc_country", "Country"}, {"dxcc_id", "DXCC"},
            {"street", "Street"}, {"city", "City"}, {"county", "County"}, {"state", "State"},
            {"postal_country", "Postal Country"}, {"zip", "Zip"}, {"iota", "IOTA"}, {"sota", "SOTA"},
            {"my_sota", "My SOTA"}, {"pota", "POTA"}, {"my_pota", "My POTA"}, {"wwff", "WWFF"},
            {"my_wwff", "My WWFF"}, {"sig", "SIG"}, {"my_sig", "My SIG"}, {"my_county", "My County"},
            {"my_state", "My State"}, {"postal_state", "Postal State"}, {"skcc", "SKCC"}, {"cq_zone", "CQ"},
            {"itu", "ITU"}, {"ten_ten", "10-10"}, {"grid", "Grid"}, {"latitude", "Lat"}, {"longitude", "Lon"},
            {"email", "Email"}, {"url", "URL"}, {"comments", "Comments"}, {"my_grid", "My Grid"},
            {"my_call", "My Call"}, {"my_rig", "My Rig"}, {"contest_id", "Contest"}, {"srx", "SRX"},
            {"stx", "STX"}, {"srx_numeric", "SRX #"}, {"stx_numeric", "STX #"}, {"satellite", "Satellite"},
            {"azimuth", "Azimuth"}, {"elevation", "Elevation"}, {"distance", "Distance"}};
        QHash<QString, QString> table;
        for (const auto &[identifier, title] : pairs)
            table.insert(QString::fromLatin1(identifier), QString::fromLatin1(title));
        return table;
    }();
    // The second argument is the fallback: a name missing from the table comes back unchanged, and
    // an empty identifier gives an empty title.
    return titles.value(identifier, identifier);
}

bool ReportColumns::isColumn(const QString &identifier)
{
    // The set is filled from the list, so the two cannot drift apart. The test is case-sensitive:
    // "call" is a column, "Call" is not.
    static const QSet<QString> known(identifiers().cbegin(), identifiers().cend());
    return known.contains(identifier);
}

bool ReportColumns::shownByDefault(const QString &identifier)
{
    // Lists the exceptions, so a newly added column shows by default unless it is entered here. An
    // unknown identifier also gives true; isColumn() is the test for existence.
    static const QSet<QString> hidden = {QStringLiteral("sig"), QStringLiteral("my_sig"), QStringLiteral("my_county"),
                                         QStringLiteral("my_state"), QStringLiteral("postal_state")};
    return !hidden.contains(identifier);
}

QString ReportColumns::preferenceKey(const QString &identifier)
{
    // For band_rx this gives "report_column_band_rx_button". Renaming an identifier changes its
    // key, so a choice stored under the old name is no longer found.
    return QStringLiteral("report_column_") + identifier + QStringLiteral("_button");
}
