// The key store's file reader on arbitrary bytes: it must never crash, and
// whatever it accepts must come back unchanged through a write and a read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/key_store_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = core::ParseKeyStoreText(text);
    const auto again = core::ParseKeyStoreText(core::FormatKeyStoreText(parsed.values));
    if (!again.damaged.empty() || again.values.size() != parsed.values.size()) std::abort();
    for (size_t i = 0; i < parsed.values.size(); ++i) {
        const auto& a = parsed.values[i];
        const auto& b = again.values[i];
        if (a.name != b.name || a.type != b.type || a.data != b.data) std::abort();
    }
    return 0;
}
