#pragma once

#include "log/exchange/LineFileJob.h"
#include "log/exchange/LineLogFormat.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class AdifExport;
class AdifImport;
class AdifJobHost;
class QFileDevice;
class QSODataSource;

// The log as a KML 2.2 document for Google Earth: a head naming the own
// station's log with one icon style, one placemark per contact at the other
// station's position, and a tail. The layout, blanks and tabs included, is
// the one other programs have read for years; texts are made safe for XML
// (names escaped, a description's CDATA section split around "]]>"), which
// changes nothing for ordinary calls and names. A contact without a call or
// an entity name gives no placemark but counts as exported. Export only: the
// job is LineFileJob's, so failed opens and writes are told to the user and
// Escape still ends the document with its tail.
class KmlExport : public LineLogFormat
{
public:
    using TextSource = std::function<QString()>;

    // stationCallSign gives the own call of the active location; iconAddress
    // the address of the placemarks' icon. Both are asked at each export.
    KmlExport(QSODataSource &dataSource, AdifJobHost &host, AdifImport &adifImport, AdifExport &adifExport,
              TextSource stationCallSign, TextSource iconAddress);
    ~KmlExport() override;

    // The save panel's completion (main thread): false, after telling the
    // user why, when the file cannot be opened.
    bool exportKmlFile(const QString &path, const QSOList &qsos);
    // The job, on the thread that calls it.
    LineFileJob::ExportOutcome exportKMLThread(std::unique_ptr<QFileDevice> file, const QSOList &qsos);

    // One contact's placemark; none (with a debug line) without a call or an
    // entity name.
    static std::optional<QByteArray> exportKmlQSO(const QSOObject &qso);
    static QByteArray kmlHead(const QString &stationCallSign, const QString &iconAddress);
    static QByteArray kmlTail();
    // The text inside one CDATA section: "]]>" is split over two sections.
    static QString cdataSection(const QString &text);

    // LineLogFormat
    const Texts &texts() const override;
    QByteArray header() const override;
    QByteArray footer() const override { return kmlTail(); }
    QString stoppedExporting() const override { return QStringLiteral("Stopped Exporting QSOs to KML"); }
    QString exportProgress(int count, const QString &logPath) const override;
    QString exportedStatus(int count, const QString &logName, const QString &logPath) const override;
    std::optional<QByteArray> lineForQSO(const QSOObject &qso) const override { return exportKmlQSO(qso); }
    QStringList splitLines(const QString &) const override { return {}; }
    LineVerdict readLine(const QString &, QSOObject *) const override { return LineVerdict::skipped(); }

private:
    TextSource m_stationCallSign;
    TextSource m_iconAddress;
    LineFileJob m_job;
};
