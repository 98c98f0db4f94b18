// The recorder's header block of a .264 file on arbitrary input, in both
// device-text layouts, with the key check and the unscrambling, and the block
// a converted copy is written with. The input's
// last byte gives how many 8-byte keys precede it at its tail; the rest is
// the header block. Aborts when a result breaks its contract.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/multi/recorder_header.h"

namespace {

volatile uint8_t touched;

void Require(bool condition) {
    if (!condition) std::abort();
}

template <size_t N>
void RequireText(const char (&field)[N]) {
    Require(memchr(field, '\0', N) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kKeyBytes = 8;
    size_t keyCount = size > 0 ? data[size - 1] % 5 : 0;
    if (keyCount * kKeyBytes + 1 > size) keyCount = 0;
    const size_t headerSize = size > 0 ? size - 1 - keyCount * kKeyBytes : 0;
    std::vector<ZIDERO_KEY> keys(keyCount);
    for (size_t i = 0; i < keyCount; ++i) {
        memset(keys[i], 0, sizeof keys[i]);
        memcpy(keys[i], data + headerSize + i * kKeyBytes, kKeyBytes);
    }
    // An exactly sized copy, so that the sanitizer sees any read past it.
    const std::vector<uint8_t> header(data, data + headerSize);

    for (const DeviceTextLayout layout : {DeviceTextLayout::A, DeviceTextLayout::B}) {
        const RecorderHeader parsed = ParseRecorderHeader(header.data(), header.size(), layout);
        Require(parsed.hasDeviceTexts == (header.size() >= kRecorderHeaderTextsEnd));
        Require(parsed.videoHeadLength <= header.size());
        Require(parsed.videoHeadLength == 0 || parsed.videoHeadLength >= kRecorderHeaderSectionsAt);
        for (const auto& text : parsed.terminal.texts) RequireText(text);
        RequireText(parsed.terminal.text5);
        for (const auto& name : parsed.ioNames.names) RequireText(name);
        Require(!parsed.hasInputNames || parsed.ioNames.count == 8);
        if (!parsed.hasKeyBlock) continue;

        std::string matched;
        const bool fits = MatchRecorderKey(parsed.key, keys.data(), static_cast<int>(keys.size()), matched);
        Require(matched.size() < sizeof(ZIDERO_KEY));
        Require(!fits || UsableKeyLength(parsed.key) == 0 || !matched.empty());
        const std::vector<uint8_t> stored(header.begin() + static_cast<long>(parsed.videoHeadLength), header.end());
        std::vector<uint8_t> plain(stored.size());
        UnscrambleKeyFrame(stored.data(), stored.size(), UsableKeyLength(parsed.key), matched, plain.data());
        for (const uint8_t byte : plain) touched = byte;
    }

    const std::vector<uint8_t> copy = RecorderHeaderForCopy(header.data(), header.size());
    Require(copy.size() <= header.size());
    const RecorderHeader reparsed = ParseRecorderHeader(copy.data(), copy.size(), DeviceTextLayout::A);
    Require(!reparsed.hasKeyBlock && !reparsed.hasStartTime);
    return 0;
}
