/*
 * Loads a recorder's parameter file whole and sorts its records into slots by type.
 * ReadParameterFile owns the descriptor and the bytes, and ParseParameterFile walks those bytes
 * with one reader that moves past each record's fields in file order. KnownParameterLength decides
 * which records are kept.
 */
#include "foundation/recorder_files/parameter_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/byte_reader.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"

namespace {

constexpr size_t kRecordNameBytes = 18;

// Payload lengths of the known types, indexed by type; 0 marks no type.
constexpr std::array<uint32_t, RecorderParameters::kTypes> kKnownLengths = {
    2, 18, 6, 20, 8, 41, 80, 34, 126, 666, 0, 0, 0, 0, 0, 0, 234, 50, 25, 7, 7, 133};

}  // namespace

uint32_t KnownParameterLength(uint8_t type) {
    return type < kKnownLengths.size() ? kKnownLengths[type] : 0;
}

bool ParseParameterFile(std::span<const uint8_t> bytes, RecorderParameters& parameters) {
    core::ByteReader reader(bytes);
    uint16_t count = 0;
    if (!reader.ReadU16BE(count)) return false;
    for (uint16_t record = 0; record < count; ++record) {
        uint8_t type = 0;
        uint32_t length = 0;
        std::span<const uint8_t> payload;
        if (!reader.ReadU8(type) || !reader.Skip(kRecordNameBytes) || !reader.ReadU32BE(length) ||
            !reader.ReadSpan(length, payload)) {
            return false;
        }
        // The test for 0 matters because unknown types have the known length 0 and would match an
        // empty record. It also keeps `type` inside the slots. Type 1 with 18 bytes is stored,
        // with 17 it is passed over; a later record of the same type replaces the earlier one.
        if (length != 0 && KnownParameterLength(type) == length) {
            parameters.slots[type].assign(payload.begin(), payload.end());
        }
    }
    return true;
}

bool ReadParameterFile(const std::string& path) {
    const int fd = core::OpenRegularFile(path.c_str());
    if (fd < 0) return false;
    std::string bytes;
    const bool read = core::ReadSmallFileToEnd(fd, path, bytes);
    const bool closed = close(fd) == 0;
    if (read) {
        RecorderParameters parameters;
        ParseParameterFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                           parameters);
    }
    // The parse result does not count here, so a file cut short within a record still gives true.
    return read && closed;
}
