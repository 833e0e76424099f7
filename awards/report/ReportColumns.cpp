#include "awards/report/ReportColumns.h"

#include <QSet>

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

bool ReportColumns::isColumn(const QString &identifier)
{
    static const QSet<QString> known(identifiers().cbegin(), identifiers().cend());
    return known.contains(identifier);
}

bool ReportColumns::shownByDefault(const QString &identifier)
{
    static const QSet<QString> hidden = {QStringLiteral("sig"), QStringLiteral("my_sig"), QStringLiteral("my_county"),
                                         QStringLiteral("my_state"), QStringLiteral("postal_state")};
    return !hidden.contains(identifier);
}

QString ReportColumns::preferenceKey(const QString &identifier)
{
    return QStringLiteral("report_column_") + identifier + QStringLiteral("_button");
}
