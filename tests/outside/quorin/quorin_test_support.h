// Shared pieces of the .krv reader's tests: fresh folders, files as bytes,
// and every record of a file read through the exported calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/quorin/include/quorin.h"
#include "tests/fixtures/krv_recordings/krv_recording_builder.h"

namespace quorintest {

// A fresh, empty folder below the test home, with a trailing '/'.
std::string FreshFolder(const std::string& name);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

struct ReadRecord {
    int channel;
    int type;
    uint64_t pts;
    std::vector<uint8_t> payload;
    bool operator==(const ReadRecord&) const = default;
};
ReadRecord FromWritten(const krvfixtures::WrittenRecord& record);
std::vector<ReadRecord> FromWritten(const std::vector<krvfixtures::WrittenRecord>& records);

// Reads up to the end with a buffer big enough for any record.
std::vector<ReadRecord> ReadAll(KrvReader* handle);
// Opens the file; null, with a test failure, when it does not open.
KrvReader* OpenOrFail(const std::string& path);

// The file offset of each written record (the header comes first).
std::vector<uint64_t> RecordOffsets(const std::vector<krvfixtures::WrittenRecord>& records);

}  // namespace quorintest
