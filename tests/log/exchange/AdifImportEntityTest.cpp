// The entity an imported record gets is the one the entry panel gets for the
// same call: both ask the DXCC service's one whole-call resolution, here on
// the shipped prefix list with every call of the super-check-partial list.

#include "log/exchange/RecordCompletionHost.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "records/QSOObject.h"
#include "reference/QBDXCCController.h"
#include "reference/ReferenceDataHost.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The list comes from a system package, not from the source tree, so the test has to cope with its
// absence.
const char *const masterScpPath = "/usr/share/hamradio-files/MASTER.SCP";

// The application's side as far as the entity step needs it: the DXCC
// look-ups go to a real service, the fill-in services change nothing.
class ServiceBackedHost : public RecordCompletionHost, public ReferenceDataHost
{
public:
    // The service gets this host while the host is still being built, so the folder it may ask for
    // must exist by then. The table load goes through a queue, which is drained here so that the
    // look-ups of the tests find the prefixes loaded.
    ServiceBackedHost()
        : m_folder(TestEnvironment::makeTempDir(QStringLiteral("import-entity")))
        , m_service(this)
    {
        m_service.loadDxccs();
        m_service.queue(QBDXCCController::LoaderQueue::Dxcc)->drain(TestWait::limit);
    }

    QBDXCCController &service() { return m_service; }

    QString dataPath() const override { return m_folder; }
    // The prefix list is the one in the source tree, while the data and cache paths lead to the
    // temporary folder, which keeps the user's own files out of the test.
    QString shippedDataFilesPath() const override { return TestEnvironment::sourceDir() + "/data_files"; }
    QString dataCachePath() const override { return m_folder; }

    DxccPtr station_dxcc() const override { return nullptr; }
    DxccPrefixTablesPtr publishedDxccTable() const override { return m_service.dxccSnapshot(); }
    QString frequencyToBand(double) const override { return QStringLiteral("???"); }
    DxccPtr getDXCCFromCombinedCall(const QString &call) override { return m_service.getDXCCFromCombinedCall(call); }
    qsizetype getDXCCByName(const QString &name) override { return m_service.getDXCCByName(name); }
    QString getDXCCName(qint32 number) override { return m_service.getDXCCName(number); }
    bool fillInQSOBandAndFrequency(QSOObject *) override { return false; }
    bool fillInMyStationDetails(QSOObject *) override { return false; }

private:
    // Must stay declared before the service: members are built in the order of their declaration,
    // and the service is handed the host in its constructor.
    QString m_folder;
    QBDXCCController m_service;
};

// Reads one call per line. Trimming also removes the carriage return of files with DOS line ends,
// and lines starting with "#" are comments. A file that cannot be opened gives an empty list,
// which the test takes as a reason to skip.
QStringList masterScpCalls()
{
    QStringList calls;
    QFile file(QString::fromLatin1(masterScpPath));
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray call = line.trimmed();
        if (!call.isEmpty() && !call.startsWith('#'))
            calls.append(QString::fromLatin1(call));
    }
    return calls;
}

// Runs one call through the import's own reader and returns the entity it sets. The length is that
// of the UTF-8 bytes, as the record is parsed as bytes: K1ABC/MM becomes <CALL:8>K1ABC/MM. The
// date and time are there to make a complete contact, and each call gets a new QSOObject and pass
// so that nothing carries over from the one before.
qint32 importedEntity(const AdifRecordReader &reader, const QString &call)
{
    const QByteArray utf8 = call.toUtf8();
    const QByteArray record = "<CALL:" + QByteArray::number(utf8.size()) + '>' + utf8
                              + "<QSO_DATE:8>20240105<TIME_ON:4>1200<EOR>";
    QSOObject qso;
    qso.initStrings();
    AdifReadPass pass;
    reader.importAdifRecord(QByteArrayView(record), &qso, false, pass);
    return qso.dxcc_id();
}

// Turns a look-up without a result into 0, so that "no entity" can be compared by number like the
// others.
qint32 numberOf(const DxccPtr &record)
{
    return record ? record->dxcc_numeric : 0;
}

} // namespace

TEST(AdifImportEntityTest, ImportAndEntryPanelAgreeOnEveryKnownCall)
{
    QStringList calls = masterScpCalls();
    if (calls.isEmpty())
        GTEST_SKIP() << masterScpPath << " is not installed (package hamradio-files)";
    // A cut or nearly empty list would let the comparison pass without proving much.
    ASSERT_GT(calls.size(), 80000);
    // The portable forms the country file lists or the suffix rules move.
    calls << "3D2AG/P" << "OH0J/1" << "FO/SP5EAQ" << "RA/DL5WW" << "KL7QT/7" << "SV2ABC/A" << "FR5AB/G"
          << "UA9ABC/1" << "K1ABC/MM" << "M/DJ1AA" << "VA7CD/DU7" << "RM0F/3" << "FT4ABC";

    ServiceBackedHost host;
    QBDXCCController &service = host.service();
    // The reader looks up entities through the host, which forwards to the same service that is
    // asked directly below.
    const AdifRecordReader reader(&host);
    QStringList differing;
    qsizetype withParts = 0;
    for (const QString &call : std::as_const(calls)) {
        withParts += call.contains(QLatin1Char('/')) ? 1 : 0;
        const qint32 entryPanel = numberOf(service.getDXCCidFromPrefix(call, QString(), true));
        const qint32 station = numberOf(service.getDXCCFromCombinedCall(call));
        const qint32 imported = importedEntity(reader, call);
        // Differences are collected instead of being expected call by call, so a broken rule gives
        // one failure with the first 20 calls and not thousands of messages.
        if (entryPanel != imported || station != imported)
            differing << QStringLiteral("%1 entry panel %2 station %3 import %4")
                             .arg(call)
                             .arg(entryPanel)
                             .arg(station)
                             .arg(imported);
    }
    // Calls with a slash are the hard ones to resolve. The list added above brings only 12 of
    // them, so this bound holds only if the installed list has plenty itself.
    EXPECT_GT(withParts, 1000);
    EXPECT_TRUE(differing.isEmpty()) << differing.size() << " calls differ, first: "
                                     << differing.mid(0, 20).join(QStringLiteral("; ")).toStdString();
}
