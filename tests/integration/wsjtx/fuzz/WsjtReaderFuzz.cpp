// libFuzzer target of the WSJT-X datagram reader (docs/fuzzing.md).
#include "tests/integration/wsjtx/fuzz/WsjtReaderFuzzInput.h"

#include "platform/DebugLog.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static WsjtReaderFuzzInput::QuietHost host;
    static WsjtDecoder *decoder = [] {
        // The dumps of every refused input would drown the fuzzer's own output.
        DebugLog::addSink([](const QString &) {});
        DebugLog::setEchoToStandardError(false);
        return new WsjtDecoder(host);
    }();
    WsjtReaderFuzzInput::run(*decoder, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
