/*
 * Writes QSOs to an ADX (XML) file and reads such files back into the log. exportAdxFile and
 * importAdxFile save the options and hand the work to the export or import queue, where the job
 * locks the log, shows its progress through the data source and can be stopped between records.
 * After the unlock, finishExport or finishImport posts the closing messages and signals to the
 * main queue. Each queued job carries a weak reference to m_alive and is dropped if this object is
 * gone when its turn comes.
 */
#include "log/exchange/ADIF_ADX.h"

#include "core/StringToolkit.h"
#include "core/UserAlert.h"
#include "core/XMLReaderSAX.h"
#include "log/exchange/ADX_Header.h"
#include "log/exchange/ADX_Record.h"
#include "log/exchange/AdifJobHost.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdxRecordTransfer.h"
#include "log/exchange/AdxRecordWriter.h"
#include "log/exchange/JobProgress.h"
#include "log/exchange/LoggedQSOIndex.h"
#include "log/store/QSODataSource.h"
#include "platform/DebugLog.h"
#include "platform/DispatchQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamWriter>

#include <optional>

namespace {

constexpr auto kAdxReadyTimeout = std::chrono::seconds(5);

void tellAdxUser(const QString &message, const QString &text)
{
    UserAlertPresenter::presentWarning(message, text, QStringLiteral("ADIF_ADX"));
}

// The static makes the registration run once per process, however many ADIF_ADX objects are made.
// It must come before a parse, because the reader is given these classes by name.
void registerAdxClasses()
{
    static const bool registered = [] {
        XMLModelObject::registerClass(ADX_Header::modelClassDescription());
        XMLModelObject::registerClass(ADX_Record::modelClassDescription());
        return true;
    }();
    Q_UNUSED(registered);
}

// The file's text as UTF-8 without the control characters XML cannot
// carry; none, with the reason, for a file that cannot be read, is too
// large, or is not UTF-8 text.
std::optional<QByteArray> adxDocumentBytes(const QString &path, QString *failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *failure = QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Tested before reading, so an oversized file is turned down without being loaded.
    if (file.size() > ADIF_ADX::maxDocumentBytes) {
        *failure = QStringLiteral("%1 is larger than %2 MB, more than an ADX log can sensibly hold.")
                       .arg(path)
                       .arg(ADIF_ADX::maxDocumentBytes / (1024 * 1024));
        return std::nullopt;
    }
    // By the file's size, not a buffer of the whole limit for every file.
    const QByteArray bytes = AdifRecordSplitter::readFileUpTo(file, ADIF_ADX::maxDocumentBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *failure = QStringLiteral("%1 could not be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // An invalid byte sequence refuses the whole file, rather than letting replacement characters
    // into the log.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *failure = QStringLiteral("%1 is not UTF-8 text, as an ADX file must be.").arg(path);
        return std::nullopt;
    }
    // The parser sees this cleaned text, so the line and column in its errors are counted there,
    // not in the file on disk.
    return StringToolkit::removeBadControls(text).toUtf8();
}

} // namespace

// All five are kept as references and must outlive this object.
ADIF_ADX::ADIF_ADX(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host,
                   AdifImport &adifImport, AdifExport &adifExport)
    : m_dataSource(dataSource)
    , m_adifHost(adifHost)
    , m_host(host)
    , m_adifImport(adifImport)
    , m_adifExport(adifExport)
{
    registerAdxClasses();
}

ADIF_ADX::~ADIF_ADX() = default;

// The token is tested when the job runs, not when it is posted, so a closing message still waiting
// when the object ends does not run on a destroyed object.
void ADIF_ADX::onMainQueue(std::function<void()> job) const
{
    DispatchQueue::main()->async([alive = std::weak_ptr<int>(m_alive), job = std::move(job)] {
        if (alive.lock())
            job();
    });
}

// True means the export was queued, not that it worked; the outcome comes later through status
// text and alerts. The options are saved even when the target is refused.
bool ADIF_ADX::exportAdxFile(const QString &path, const AdifExport::Options &options, const QSOList &qsos)
{
    options.save(m_adifExport.settings());
    if (const QString refused = m_adifExport.refusedTarget(path); !refused.isEmpty()) {
        debugLog(QStringLiteral("ADIF_ADX:writeXMLLogtoUrl:refused:%1").arg(refused));
        m_dataSource.showStatusText(QStringLiteral("Could not open %1").arg(path));
        tellAdxUser(QStringLiteral("ADX Export Failed"), refused);
        return false;
    }
    // The path, list and options are copied into the job, which may run after the caller has
    // returned.
    m_dataSource.queues().exportLog->async(
        [this, alive = std::weak_ptr<int>(m_alive), path, qsos, options] {
            if (alive.lock())
                writeXMLLogtoUrl(path, qsos, options.addresses, options.skipIgnore);
        });
    return true;
}

void ADIF_ADX::importAdxFile(const QString &path, const AdifImport::Options &options)
{
    options.save(m_adifImport.settings());
    debugLog(QStringLiteral("ADIF_ADX:importAdxFile[%1] reject Dupes: %2")
                 .arg(path, options.rejectDupes ? QStringLiteral("YES") : QStringLiteral("NO")));
    m_dataSource.showStatusText(QStringLiteral("Checking ADX file contents"));
    m_dataSource.queues().import->async([this, alive = std::weak_ptr<int>(m_alive), path, options] {
        if (alive.lock())
            parseFileAtUrl(path, options.withAddress, options.rejectDupes);
    });
}

// Builds the whole document in memory, so that nothing on disk is touched until it is complete.
// The result is empty when outcome.failure is set. A cancel is no failure: the document then holds
// the records written so far and is still saved.
QByteArray ADIF_ADX::adxDocument(const QSOList &qsos, bool exportAddresses, bool skipIgnore, ExportOutcome &outcome)
{
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("ADX"));
    xml.writeStartElement(QStringLiteral("HEADER"));
    xml.writeTextElement(QStringLiteral("ADIF_VER"), QStringLiteral("3.0.3"));
    xml.writeTextElement(QStringLiteral("PROGRAMID"), QStringLiteral("Vellumar"));
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        xml.writeTextElement(QStringLiteral("PROGRAMVERSION"), AdxRecordWriter::cleanedValue(version));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("RECORDS"));
    const AdxRecordWriter writer(&m_adifHost);
    JobProgress progress;
    for (qsizetype index = 0; index < qsos.size(); ++index) {
        // Asked before the record but acted on after it: a cancel noticed at index 4 still lets
        // that fifth entry be exported, then leaves the loop.
        const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Exporting QSOs"));
        const QSORecord &qso = qsos.at(index);
        // Null entries, and with skipIgnore those ignored for awards, are passed over uncounted,
        // so exportedCount can be below the list's size.
        if (qso && !(skipIgnore && qso->ignoreForAwards())) {
            writer.writeRecord(xml, *qso, exportAddresses);
            ++outcome.exportedCount;
            if (progress.due(stop || index + 1 == qsos.size()))
                m_dataSource.showStatusText(QStringLiteral("%1 Records Exported").arg(outcome.exportedCount));
        }
        if (stop) {
            outcome.cancelled = true;
            break;
        }
    }
    // Reached after a cancel as well, so that RECORDS and ADX are closed and the shortened
    // document is well formed.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        outcome.failure = QStringLiteral("The XML document could not be made.");
        return {};
    }
    return document;
}

// Runs on the export queue. A returned ran of false means that the log could not be locked and no
// file was touched; otherwise an empty failure tells that the file was written.
ADIF_ADX::ExportOutcome ADIF_ADX::writeXMLLogtoUrl(const QString &path, const QSOList &qsos, bool exportAddresses,
                                                   bool skipIgnore)
{
    ExportOutcome outcome;
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(kAdxReadyTimeout);
    if (!token) {
        debugLog(QStringLiteral("ADIF_ADX:writeXMLLogtoUrl:log busy, nothing exported to %1").arg(path));
        m_dataSource.showStatusText(QStringLiteral("ADX export not started: the log is busy"));
        tellAdxUser(QStringLiteral("ADX Export Failed"),
                    QStringLiteral("The log stayed busy with another job, so nothing was written to %1. Please try "
                                   "again when the operation is complete.")
                        .arg(path));
        return outcome;
    }
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    // The matching busyChanged(false) is sent by finishExport, so each way out from here on must
    // go through it.
    m_dataSource.showLogBusyIndicator(true);
    const QByteArray document = adxDocument(qsos, exportAddresses, skipIgnore, outcome);
    if (outcome.failure.isEmpty()) {
        // The old file stays until the new one is complete.
        QSaveFile file(path);
        // A short write counts as a failure too. Without commit, QSaveFile discards its temporary
        // file.
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit())
            outcome.failure = file.errorString();
    }
    if (!outcome.failure.isEmpty())
        debugLog(QStringLiteral("ADIF_ADX:writeXMLLogtoUrl:writeError:%1").arg(outcome.failure));
    // Given back before the closing job is posted, so the log is not held while a message waits
    // for the user.
    m_dataSource.unlockDatabase(token);
    finishExport(outcome, path);
    return outcome;
}

// A cancelled export is reported like a finished one, with the count it reached. The two signals
// at the end go out after a failure as well, so that busyChanged(false) answers the indicator
// switched on earlier.
void ADIF_ADX::finishExport(const ExportOutcome &outcome, const QString &path)
{
    onMainQueue([this, outcome, path] {
        if (!outcome.failure.isEmpty()) {
            emit m_dataSource.statusChanged(QStringLiteral("ADX export to %1 failed: %2").arg(path, outcome.failure));
            tellAdxUser(QStringLiteral("ADX Export Failed"),
                        QStringLiteral("Could not write %1:\n%2\nNo QSOs were exported.").arg(path, outcome.failure));
        } else {
            emit m_dataSource.statusChanged(QStringLiteral("%1 Records Exported from %2")
                                                .arg(outcome.exportedCount)
                                                .arg(m_dataSource.getDBFileName()));
            m_host.playDingSound();
        }
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
    });
}

// Returns the records read, not those added: with 10 records, 1 unusable and 2 duplicates it
// returns 10 while at most 7 are added. The other counts go to result, which may be null. The lock
// is held from before the duplicate check until after the load, so that no other job taking it can
// add the same QSO in between.
int ADIF_ADX::parseFileAtUrl(const QString &path, bool withAddress, bool rejectDupes, ImportOutcome *result)
{
    ImportOutcome outcome;
    const LogBusyToken token = m_dataSource.lockDatabaseWithin(kAdxReadyTimeout);
    if (!token || !m_dataSource.dataBaseOpen()) {
        // A lock obtained while no log is open has to be given back here, as this way out skips
        // the unlock below.
        if (token)
            m_dataSource.unlockDatabase(token);
        const QString why = m_dataSource.dataBaseOpen() ? QStringLiteral("The log stayed busy with another job.")
                                                        : QStringLiteral("No log is open.");
        debugLog(QStringLiteral("ADIF_ADX:parseFileAtUrl:log not ready, nothing imported"));
        m_dataSource.showStatusText(QStringLiteral("ADX import not started: the log is not ready"));
        tellAdxUser(QStringLiteral("Import ADX File"),
                    QStringLiteral("%1 Nothing was imported; please try again when the log is ready.").arg(why));
        if (result)
            *result = outcome;
        return 0;
    }
    outcome.ran = true;
    // The job starts here: an Escape pressed before it was meant for something else.
    m_host.forgetEarlierEscape();
    m_dataSource.showLogBusyIndicator(true);

    const QSOList toAdd = readRecords(path, withAddress, rejectDupes, outcome);
    // A cancel while reading drops the entries already gathered, so the log takes none of them; a
    // cancel during the load pass is learned from load.
    if (!toAdd.isEmpty() && !outcome.cancelled) {
        AdifImport::Outcome load;
        outcome.added = m_adifImport.loadPass(toAdd, token, load);
        // A failed write is told to the user by the load pass itself.
        outcome.cancelled = load.cancelled;
    }
    m_dataSource.indexingSetsDone();
    m_dataSource.unlockDatabase(token);
    finishImport(outcome);
    if (result)
        *result = outcome;
    return outcome.records;
}

// The records of the document as new log entries, unusable and duplicate
// ones left out. With duplicates rejected, each entry is checked against the
// log and against the entries of the file taken before it.
QSOList ADIF_ADX::readRecords(const QString &path, bool withAddress, bool rejectDupes, ImportOutcome &outcome)
{
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    const std::optional<QByteArray> bytes = adxDocumentBytes(path, &outcome.failure);
    if (!bytes) {
        debugLog(QStringLiteral("ADIF_ADX:parseFileAtUrl:parseError:%1").arg(outcome.failure));
        return {};
    }
    debugLog(QStringLiteral("ADIF_ADX:parseFileAtUrl:Starting parse:elapsed: %1 ms")
                 .arg(double(QDateTime::currentMSecsSinceEpoch() - started), 0, 'f', 3));
    // Kept equal to the limit in adxDocumentBytes; a lower one here would refuse files let through
    // there.
    XMLReaderSAX::Limits limits;
    limits.maxBytes = maxDocumentBytes;
    XMLReaderSAX reader(limits);
    // Maps element names to the class names registered in registerAdxClasses; the two places must
    // agree.
    reader.setModelObjectDictionary({{QStringLiteral("HEADER"), QStringLiteral("ADX_Header")},
                                     {QStringLiteral("RECORD"), QStringLiteral("ADX_Record")}});
    XMLReaderSAX::ParseError error;
    if (!reader.parseXMLData(*bytes, &error)) {
        outcome.failure = error.description.isEmpty()
                              ? QStringLiteral("%1 holds no ADX document.").arg(path)
                              : QStringLiteral("%1 is not a complete ADX document: %2 (line %3, column %4).")
                                    .arg(path, error.description)
                                    .arg(error.line)
                                    .arg(error.column);
        debugLog(QStringLiteral("ADIF_ADX:parseFileAtUrl:parseError:%1").arg(outcome.failure));
        return {};
    }
    const QList<XMLModelObjectPtr> &objects = reader.parsedModelObjects();
    debugLog(QStringLiteral("ADIF_ADX:parseFileAtUrl:model objects:%1").arg(objects.size()));

    // The index of the whole log is built only when duplicates are rejected; otherwise known stays
    // empty and the duplicate checks below are skipped.
    std::optional<LoggedQSOIndex> known;
    if (rejectDupes)
        known.emplace(m_dataSource.getFullLogArrayPointer());
    const AdxRecordTransfer transfer(&m_adifHost);
    QSOList toAdd;
    JobProgress progress;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        // The parsed list can hold the header among the records; only records go past this test
        // and into the counts.
        const auto *record = dynamic_cast<const ADX_Record *>(objects.at(index).get());
        if (!record) {
            if (dynamic_cast<const ADX_Header *>(objects.at(index).get()))
                debugLog(QStringLiteral("ADIF_ADX:parseFileAtUrl:header"));
            continue;
        }
        const bool stop = m_host.checkForCancelAlert(QStringLiteral("Stopped Reading the ADIF File"));
        // Counted before the checks, so records equals unusable plus duplicates plus the entries
        // returned.
        ++outcome.records;
        QSOObject entry;
        transfer.transfer(*record, &entry, withAddress);
        if (!entry.validQSORecord()) {
            ++outcome.unusable;
        } else {
            // The entry is moved from here and must not be read afterwards; the code below uses
            // qso.
            QSORecord qso = makeQSORecord(std::move(entry));
            if (known && known->findExactQSO(*qso, 1.0)) {
                ++outcome.duplicates;
                debugLog(QStringLiteral("tempLogRec:[%1] is a duplicate").arg(qso->call()));
            } else {
                if (known)
                    known->add(qso);
                toAdd.append(qso);
            }
        }
        if (progress.due(stop || index + 1 == objects.size()))
            m_dataSource.showStatusText(
                QStringLiteral("Reading %1/%2 QSOs from ADIF File.").arg(outcome.records).arg(objects.size()));
        if (stop) {
            outcome.cancelled = true;
            break;
        }
    }
    return toAdd;
}

// Sorting comes first so that whoever answers recordsChanged finds the log already sorted. At most
// one alert is shown from here: a failure takes the place of the count of unusable records, and
// duplicates raise none.
void ADIF_ADX::finishImport(const ImportOutcome &outcome)
{
    onMainQueue([this, outcome] {
        m_dataSource.safeSort(false);
        emit m_dataSource.statusChanged(QStringLiteral("Read %1/%2 Records from ADIF File, into %3, DB Size: %4 Records.")
                                            .arg(outcome.added)
                                            .arg(outcome.records)
                                            .arg(m_dataSource.getDBFileName())
                                            .arg(m_dataSource.getFullLogArrayCount()));
        if (!outcome.failure.isEmpty())
            tellAdxUser(QStringLiteral("Import ADX File"),
                        QStringLiteral("%1\nNothing was imported from it.").arg(outcome.failure));
        else if (outcome.unusable > 0)
            tellAdxUser(QStringLiteral("Import ADX File"),
                        QStringLiteral("%1 of %2 records had no usable call sign or date and time and were not "
                                       "imported.")
                            .arg(outcome.unusable)
                            .arg(outcome.records));
        m_host.playDingSound();
        emit m_dataSource.recordsChanged();
        emit m_dataSource.busyChanged(false);
        m_dataSource.databaseChanged(QStringLiteral("parseFileAtUrl"));
    });
}
