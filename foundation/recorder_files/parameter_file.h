// The binary parameter file of the ".VDR" recorder family: a big-endian
// record count, then records of type (1 byte), an unused 18-byte name, a
// big-endian payload length and the payload. A record whose type and length
// form a known pair fills that type's slot; any other record is skipped by
// its length.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct RecorderParameters {
    static constexpr size_t kTypes = 22;
    // Indexed by type; empty where no record of a known pair came.
    std::array<std::vector<uint8_t>, kTypes> slots;
};

// The payload length of a known type; 0 for an unknown one.
uint32_t KnownParameterLength(uint8_t type);

// True when every announced record was read; a record running past the end
// ends the parse with false, keeping the slots filled before it.
bool ParseParameterFile(std::span<const uint8_t> bytes, RecorderParameters& parameters);

// Reads and parses the file, then discards what it read; true when the file
// could be read and closed.
bool ReadParameterFile(const std::string& path);
