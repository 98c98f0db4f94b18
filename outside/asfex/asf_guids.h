// The object and media-type identifiers of the ASF format, and those of our
// own: the stream parameter object and the information stream's types.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace asfex {

// Sixteen bytes as stored: the first three groups of the text form little-endian.
struct Guid {
    std::array<uint8_t, 16> bytes;

    bool operator==(const Guid&) const = default;
};

constexpr Guid MakeGuid(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
    Guid g{};
    for (int i = 0; i < 4; ++i) g.bytes[i] = static_cast<uint8_t>(a >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[4 + i] = static_cast<uint8_t>(b >> (8 * i));
    for (int i = 0; i < 2; ++i) g.bytes[6 + i] = static_cast<uint8_t>(c >> (8 * i));
    for (int i = 0; i < 8; ++i) g.bytes[8 + i] = static_cast<uint8_t>(d >> (8 * (7 - i)));
    return g;
}

inline Guid GuidFromBytes(const uint8_t* bytes) {
    Guid g{};
    std::memcpy(g.bytes.data(), bytes, g.bytes.size());
    return g;
}

// Top-level objects.
inline constexpr Guid kHeaderObject = MakeGuid(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
inline constexpr Guid kDataObject = MakeGuid(0x75B22636, 0x668E, 0x11CF, 0xA6D900AA0062CE6C);
inline constexpr Guid kSimpleIndexObject =
    MakeGuid(0x33000890, 0xE5B1, 0x11CF, 0x89F400A0C90349CB);

// Objects inside the header.
inline constexpr Guid kFilePropertiesObject =
    MakeGuid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365);
inline constexpr Guid kStreamPropertiesObject =
    MakeGuid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365);
inline constexpr Guid kHeaderExtensionObject =
    MakeGuid(0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE300C00C205365);
inline constexpr Guid kHeaderExtensionReserved =
    MakeGuid(0xABD3D211, 0xA9BA, 0x11CF, 0x8EE600C00C205365);
inline constexpr Guid kContentEncryptionObject =
    MakeGuid(0x2211B3FB, 0xBD23, 0x11D2, 0xB4B700A0C955FC6E);
inline constexpr Guid kExtendedContentEncryptionObject =
    MakeGuid(0x298AE614, 0x2622, 0x4C17, 0xB935DAE07EE9289C);

// Stream types and error correction.
inline constexpr Guid kAudioMedia = MakeGuid(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);
inline constexpr Guid kVideoMedia = MakeGuid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD00805F5C442B);
inline constexpr Guid kCommandMedia = MakeGuid(0x59DACFC0, 0x59E6, 0x11D0, 0xA3AC00A0C90348F6);
inline constexpr Guid kBinaryMedia = MakeGuid(0x3AFB65E2, 0x47EF, 0x40F2, 0xAC2C70A90D71D343);
inline constexpr Guid kNoErrorCorrection =
    MakeGuid(0x20FB5700, 0x5B55, 0x11CF, 0xA8FD00805F5C442B);

// Our own: the header object carrying the parameter blocks by stream number,
// and the major type, subtype and format type of the information stream.
inline constexpr Guid kStreamParamsObject =
    MakeGuid(0x9B8638B3, 0x90CE, 0x4130, 0xB019C02C65AA669E);
inline constexpr Guid kInfoMajorType = MakeGuid(0x2AF22953, 0xEFC2, 0x40B4, 0xA31369867F0A418E);
inline constexpr Guid kInfoSubtype = MakeGuid(0x24B2C3F5, 0xD2FE, 0x488B, 0x809F489DF5AC1922);
inline constexpr Guid kInfoFormatType = MakeGuid(0xE437AEE1, 0x0A03, 0x457A, 0x817676E29B488886);

// Sizes, units and flags the reader and the writer share.
inline constexpr size_t kObjectHeaderSize = 24;  // GUID and 64-bit size
inline constexpr size_t kDataObjectHeaderSize = 50;
inline constexpr uint32_t kBroadcastFlag = 1;
inline constexpr uint8_t kKeyFrameBit = 0x80;  // in a payload's stream number
inline constexpr uint64_t kTicksPerSecond = 10'000'000;  // 100 ns units

}  // namespace asfex
