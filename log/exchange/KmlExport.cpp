/*
 * Builds the bytes of a KML document and leaves the file, the log's busy mark and the progress to
 * its LineFileJob member, which gets this object as its format. The job calls back in a fixed
 * order: header opens the document, lineForQSO gives one placemark for a contact that has what it
 * needs, and footer closes what the header opened. The static builders keep no state; the two text
 * sources are asked in header, so they run on whatever thread runs the export.
 */
#include "log/exchange/KmlExport.h"

#include "records/QSOObject.h"
#include "platform/DebugLog.h"

#include <QFileDevice>

namespace {

const QByteArray kKmlHeadIndent(16, ' ');
const QByteArray kKmlTailIndent(20, ' ');

// Element text: only the three characters markup reads are escaped, so a
// plain call or the "'s" of the folder's name stays as it always was.
QByteArray kmlXmlText(const QString &text)
{
    QString escaped = text;
    // The ampersand must go first: replaced later, it would also hit the ampersands that the other
    // two replacements put in, and a "<" would end up escaped twice.
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped.toUtf8();
}

// Six decimals in the C locale, as "%f" writes them.
QByteArray kmlDegrees(double value)
{
    // A locale with a decimal comma would break the coordinates, which are themselves separated by
    // commas.
    return QByteArray::number(value, 'f', 6);
}

// The end time as "yyyy-MM-dd HH:mm:ss +0000"; empty when not set.
QString kmlWorkedText(const QDateTime &done)
{
    if (!done.isValid())
        return {};
    // The conversion to UTC is what makes the fixed "+0000" true: 14:30 at two hours east of UTC
    // is written as 12:30:00 +0000.
    return done.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

KmlExport::KmlExport(QSODataSource &dataSource, AdifJobHost &host, AdifImport &adifImport, AdifExport &adifExport,
                     TextSource stationCallSign, TextSource iconAddress)
    : m_stationCallSign(std::move(stationCallSign))
    , m_iconAddress(std::move(iconAddress))
    , m_job(dataSource, host, adifImport, adifExport, *this)
{
}

KmlExport::~KmlExport() = default;

const LineLogFormat::Texts &KmlExport::texts() const
{
    // Static because the job keeps a reference to the texts for its whole run.
    static const Texts texts{
        QStringLiteral("KML"),
        QStringLiteral("KML Export Failed"),
        QStringLiteral("KML"),
        QStringLiteral("Stopped Exporting QSOs to KML"),
        QString(),
        QStringLiteral("exportKMLThread"),
        QStringLiteral("exportKMLThread"),
    };
    return texts;
}

bool KmlExport::exportKmlFile(const QString &path, const QSOList &qsos)
{
    // The last argument just names the caller in the debug line of a failed open.
    return m_job.exportFile(path, qsos, QStringLiteral("exportKML"));
}

LineFileJob::ExportOutcome KmlExport::exportKMLThread(std::unique_ptr<QFileDevice> file, const QSOList &qsos)
{
    return m_job.runExport(std::move(file), qsos);
}

QString KmlExport::exportProgress(int count, const QString &) const
{
    return QStringLiteral("%1 Records Exported to KML").arg(count);
}

QString KmlExport::exportedStatus(int count, const QString &logName, const QString &) const
{
    // The log name goes in last, so a "%1" inside it is not taken for a place to fill.
    return QStringLiteral("%1 Records Exported to KML from %2").arg(count).arg(logName);
}

QByteArray KmlExport::header() const
{
    // Calling an empty std::function throws, so a source that was not given counts as an empty
    // text.
    return kmlHead(m_stationCallSign ? m_stationCallSign() : QString(), m_iconAddress ? m_iconAddress() : QString());
}

QByteArray KmlExport::kmlHead(const QString &stationCallSign, const QString &iconAddress)
{
    QByteArray head;
    head += "<?xml version=\"1.0\" encoding=\"UTF-8\"?> \n";
    head += kKmlHeadIndent + "<kml xmlns=\"http://www.opengis.net/kml/2.2\"> \n";
    head += kKmlHeadIndent + "<Document> \n";
    // The id must stay the same as the one in the styleUrl of exportKmlQSO, or the placemarks lose
    // their icon.
    head += kKmlHeadIndent + "<Style id=\"VLMR_Google_Earth\"> \n";
    head += "\t\t\t\t<Icon>\n";
    head += "\t\t\t\t\t<href>" + kmlXmlText(iconAddress) + "</href>\n";
    head += "\t\t\t\t</Icon>\n";
    head += kKmlHeadIndent + "</Style>\n";
    head += kKmlHeadIndent + "<Folder>\n";
    head += "\t\t\t\t<name>" + kmlXmlText(QStringLiteral("%1's LOG").arg(stationCallSign)) + "</name>\n";
    head += "\t\t\t\t<description>Vellumar Log in Google Earth</description>\n";
    return head;
}

QByteArray KmlExport::kmlTail()
{
    // Closes the three elements kmlHead leaves open, innermost first; a change to one of the two
    // needs the same change in the other.
    return kKmlTailIndent + "</Folder>\n" + kKmlTailIndent + "</Document>\n" + kKmlTailIndent + "</kml>\n";
}

QString KmlExport::cdataSection(const QString &text)
{
    QString inside = text;
    // "]]>" would end the section early: the "]]" ends one section and the
    // ">" starts the next.
    inside.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    // A text of "a]]>b" comes out as two sections holding "a]]" and ">b", which an XML reader
    // joins to the text it was.
    return QStringLiteral("<![CDATA[") + inside + QStringLiteral("]]>");
}

std::optional<QByteArray> KmlExport::exportKmlQSO(const QSOObject &qso)
{
    if (qso.call().isEmpty()) {
        debugLog(QStringLiteral("exportKmlQSO:Cannot Export, Missing Call Sign:[%1]").arg(qso.call()));
        return std::nullopt;
    }
    if (qso.dxcc_country().isEmpty()) {
        debugLog(QStringLiteral("exportKmlQSO:Cannot Export, Missing DXCC Country:[%1]").arg(qso.dxcc_country()));
        return std::nullopt;
    }
    const QString name = qso.first_name().isEmpty() ? QStringLiteral(" ") : qso.first_name();
    // One arg call fills the four places in a single pass, so a "%4" inside a country name stays
    // text instead of taking the contact's name.
    const QString description = QStringLiteral("Worked: %1<br>Frequency: %2 MHz<br>DXCC: %3<br>Name: %4")
                                    .arg(kmlWorkedText(qso.qso_done()), QString::number(qso.rx_frequency(), 'f', 5),
                                         qso.dxcc_country(), name);
    QByteArray placemark;
    placemark += "\t\t\t<Placemark>\n";
    placemark += "\t\t\t\t<name>" + kmlXmlText(qso.call()) + "</name>\n";
    // KML wants longitude before latitude, then the height: latitude 51.5 and longitude -0.125
    // give -0.125000,51.500000,0.
    placemark += "\t\t\t\t<Point><coordinates>" + kmlDegrees(qso.longitude()) + ',' + kmlDegrees(qso.latitude())
                 + ",0</coordinates></Point>\n";
    // The description goes through CDATA and not through kmlXmlText, since its line breaks must
    // arrive as markup.
    placemark += "\t\t\t\t<description>" + cdataSection(description).toUtf8() + "</description>\n";
    placemark += "\t\t\t\t<styleUrl>#VLMR_Google_Earth</styleUrl>\n";
    placemark += "\t\t\t</Placemark>\n";
    return placemark;
}
