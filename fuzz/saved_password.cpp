// Arbitrary bytes as the content of "authz.dat": reading never passes the
// end, and whatever reads as a saved password is written back to the same
// password in the 56-byte form.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "app/store/authz_content.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A key of this target only.
    static const ScramblingKey key =
        *ScramblingKey::Parse("2718281828459045235360287471352662497757");
    const std::optional<SavedPasswordEntry> saved = DecodeAuthzContent({data, size}, key);
    if (saved) {
        const std::string written = EncodeAuthzContent(saved, key);
        Check(written.size() == kAuthzContentSize);
        Check(DecodeAuthzContent(Bytes(written), key) == saved);
    }
    Check(!DecodeAuthzContent(Bytes(EncodeAuthzContent(std::nullopt, key)), key));
    return 0;
}
