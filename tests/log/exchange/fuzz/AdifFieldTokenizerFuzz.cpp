// libFuzzer target for the ADIF field reader: every input must be walked to
// its end without a fault, and every field must lie inside the input.
//
// Not part of the regular build: docs/fuzzing.md says how to build and run it.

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
