// libFuzzer target for the ADIF field reader: every input must be walked to
// its end without a fault, and every field must lie inside the input.
//
// Not part of the regular build (it needs clang's libFuzzer). From the
// repository root:
//   clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I. \
//     $(pkg-config --cflags Qt6Core) tests/log/exchange/fuzz/AdifFieldTokenizerFuzz.cpp \
//     log/exchange/AdifFieldTokenizer.cpp log/exchange/LenientNumber.cpp platform/DebugLog.cpp \
//     $(pkg-config --libs Qt6Core) -o /tmp/adif_tokenizer_fuzz
//   /tmp/adif_tokenizer_fuzz -max_total_time=60

#include "log/exchange/AdifFieldTokenizer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView record(reinterpret_cast<const char *>(data), qsizetype(size));
    const char *begin = record.data();
    const char *end = begin + record.size();
    AdifFieldTokenizer tokenizer(record);
    AdifField field;
    while (tokenizer.next(field)) {
        if (field.data.data() < begin || field.data.data() + field.data.size() > end)
            std::abort();
    }
    return 0;
}
