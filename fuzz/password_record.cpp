// Arbitrary bytes as a stored password record: parsing never reads outside
// the record, and what parses has the fixed field sizes and an iteration
// count within the accepted range.
#include "app/auth/password_record.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view record(reinterpret_cast<const char*>(data), size);
    const auto fields = ParsePasswordRecord(record);
    if (fields) {
        if (!IsHashedRecord(record) || fields->iterations < kMinPasswordIterations ||
            fields->iterations > kMaxPasswordIterations)
            std::abort();
    }
    return 0;
}
