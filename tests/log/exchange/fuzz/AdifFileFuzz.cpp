// libFuzzer target for the whole-file ADIF reader: the input is a file's
// bytes, decoded (UTF-8 or an 8-bit code page), cut into records, and every
// record read into a contact; each contact is written back as ADIF and that
// text read once more. No input may crash, hang or overrun; docs/fuzzing.md
// says how to build and run it.

#include "core/ModeAndBandTables.h"
#include "log/exchange/AdifDateFormatter.h"
#include "log/exchange/AdifReadPass.h"
#include "log/exchange/AdifRecordReader.h"
#include "log/exchange/AdifRecordSplitter.h"
#include "log/exchange/AdifRecordWriter.h"
#include "records/QSOObject.h"
#include "platform/DebugLog.h"
#include "tests/log/exchange/FakeAdifHost.h"

#include <cstdint>

namespace {

struct Setup
{
    Setup()
    {
        DebugLog::setEchoToStandardError(false);
        buildModeAndBandTables();
    }
    FakeAdifHost host;
    AdifDateFormatter dates = AdifDateFormatter::createADIFDateFormatter();
    AdifDateFormatter times = AdifDateFormatter::createADIFTimeFormatter();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    const std::optional<AdifFileRecords> file =
        AdifRecordSplitter::adifRecordsInData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!file)
        return 0;
    const AdifRecordReader reader(&setup.host);
    const AdifRecordWriter writer(&setup.host);
    AdifReadPass pass;
    for (const QByteArrayView record : file->records()) {
        QSOObject qso;
        qso.initStrings();
        if (!reader.importAdifRecord(record, &qso, true, pass))
            continue;
        QByteArray written;
        if (!writer.appendAdifQSO(written, qso, true, &setup.dates, &setup.times))
            continue;
        QSOObject again;
        again.initStrings();
        reader.importAdifRecord(QByteArrayView(written), &again, true, pass);
    }
    return 0;
}
