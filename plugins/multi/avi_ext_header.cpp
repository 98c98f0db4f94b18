/*
 * Finds out whether an AVI recording is enciphered, recovers its key and deciphers the start of
 * its key frames. ProbeAviHeader copies the flag and the key block out of the extended header,
 * AviBuiltInKey fetches the key from the settings, and AviKeyFromProbe deciphers the block with
 * it. The resulting text is the key AviDecryptKeyFrame expects, which puts back the '/' padding
 * removed before.
 */
#include "plugins/multi/avi_ext_header.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "foundation/helpers/log.h"
#include "outside/aviro/aviro.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "plugins/multi/aes.h"

namespace {

// Ends exactly with the key block: 336 + 16 = 352.
constexpr size_t kExtHeaderProbeSize = 352;
constexpr size_t kExtFlagsAt = 7;
constexpr uint8_t kEncipheredBit = 0x80;
constexpr size_t kKeyBlockAt = 336;
constexpr size_t kKeyLength = 16;
constexpr size_t kEncipheredSpan = 32;
constexpr char kSettingsFile[] = "Player.ini";

std::array<uint8_t, kKeyLength> SlashPadded(const char* text, size_t length) {
    std::array<uint8_t, kKeyLength> key;
    key.fill('/');
    memcpy(key.data(), text, std::min(length, kKeyLength));
    return key;
}

std::string ReadKeySetting(const std::string& file) {
    // The buffer is larger than a key so that an overlong setting keeps its length and is refused,
    // not cut to 16 characters.
    char value[64] = {};
    GetPrivateProfileStringA("AVI", "KEY", "", value, sizeof value, file.c_str());
    return value;
}

}  // namespace

AviHeaderProbe ProbeAviHeader(const char* name) {
    AviHeaderProbe probe;
    AviOpenOptions options;
    options.withIndex = false;
    AviContext* context = name == nullptr ? nullptr : AviOpenRead(name, options);
    if (context == nullptr) return probe;
    AviHeaderInfo info;
    uint8_t head[kExtHeaderProbeSize] = {};
    if (AviReadExtHeader(context, &info, head, sizeof head, nullptr) == 0) {
        // The header may be longer than the buffer or shorter than the fields, so the tests below
        // use the smaller length.
        const size_t length = std::min<size_t>(info.extHeaderLength, sizeof head);
        probe.parsed = true;
        probe.enciphered = length > kExtFlagsAt && (head[kExtFlagsAt] & kEncipheredBit) != 0;
        // A header too short for the key block has no key.
        probe.hasKeyBlock = length >= kKeyBlockAt + kKeyLength;
        if (probe.hasKeyBlock) memcpy(probe.keyBlock, head + kKeyBlockAt, kKeyLength);
    }
    AviClose(context);
    return probe;
}

std::string AviBuiltInKey() {
    std::string key = ReadKeySetting(core::SeedConfigFile(kSettingsFile));
    if (key.size() != kKeyLength) key = ReadKeySetting(core::ProgramFolder() + kSettingsFile);
    if (key.size() == kKeyLength) return key;
    CLog::Write(CLog::GetInstance(), 2, "the [AVI] KEY setting of %s is missing or not 16 characters", kSettingsFile);
    return {};
}

bool AviKeyFromProbe(const AviHeaderProbe& probe, const std::string& builtInKey, char key[kAviFileKeySize]) {
    if (!probe.enciphered || !probe.hasKeyBlock || builtInKey.size() != kKeyLength || key == nullptr) return false;
    uint8_t block[kKeyLength];
    memcpy(block, probe.keyBlock, kKeyLength);
    AES(reinterpret_cast<const uint8_t*>(builtInKey.data())).DecryptBlock(block);
    // Padding becomes NUL, so "abc" followed by 13 slashes reads as "abc". A '/' inside the key
    // would end the text there too.
    for (size_t i = 0; i < kKeyLength; ++i) key[i] = block[i] == '/' ? '\0' : static_cast<char>(block[i]);
    key[kKeyLength] = '\0';
    return true;
}

bool AviExtHeaderIsEnciphered(const char* name) { return ProbeAviHeader(name).enciphered; }

bool AviReadFileKey(const char* name, char key[kAviFileKeySize]) {
    const AviHeaderProbe probe = ProbeAviHeader(name);
    // Leaving here spares plain files the settings lookup and its log line about a missing key.
    if (!probe.enciphered) return false;
    return AviKeyFromProbe(probe, AviBuiltInKey(), key);
}

int AviDecryptKeyFrame(uint8_t* data, size_t length, const char* key) {
    if (data == nullptr || key == nullptr) return kAviDecryptNoData;
    // Looking one character past the limit tells a full 16-character key from a longer one without
    // reading further.
    const size_t keyLength = strnlen(key, kKeyLength + 1);
    if (keyLength == 0 || keyLength > kKeyLength) return kAviDecryptBadKey;
    const std::array<uint8_t, kKeyLength> padded = SlashPadded(key, keyLength);
    // Whole blocks only: a shorter tail stays as stored.
    const size_t count = std::min(length, kEncipheredSpan) / AES::kBlockSize * AES::kBlockSize;
    // The count is at most the length, so this call cannot be refused: 40 bytes give 32, 20 give
    // 16, and 10 give 0, which changes nothing.
    AES(padded.data()).Decrypt(data, count, length);
    return 0;
}
