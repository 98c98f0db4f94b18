/*
 * Gives the reader's tests their folders and raw file access, and brings written and read records
 * into one form. FromWritten converts what the builder wrote, and ReadAll drains an open handle
 * into the same ReadRecord type, so a test compares two vectors with ==. RecordOffsets works out
 * where each record lies from the payload sizes alone, which lets tests damage chosen bytes. Setup
 * problems in FreshFolder and OpenOrFail are recorded as test failures without stopping the test,
 * so callers check the handle before using it.
 */
#include "tests/outside/quorin/quorin_test_support.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "outside/quorin/krv_format.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"

namespace quorintest {

// The random suffix keeps repeated runs apart; mkdir also fails if the folder exists, so a
// returned folder without a failure is new.
std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "-" + testsupport::RandomSuffix() + "/";
    if (mkdir(folder.c_str(), 0700) != 0) ADD_FAILURE() << "cannot create " << folder;
    return folder;
}

// A file that cannot be opened reads as an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ReadRecord FromWritten(const krvfixtures::WrittenRecord& record) {
    return {record.channel, record.type, record.pts, record.payload};
}

std::vector<ReadRecord> FromWritten(const std::vector<krvfixtures::WrittenRecord>& records) {
    std::vector<ReadRecord> out;
    for (const auto& record : records) out.push_back(FromWritten(record));
    return out;
}

// Starts at the handle's current position, so a second full read needs KRV_Seek_First before it.
std::vector<ReadRecord> ReadAll(KrvReader* handle) {
    std::vector<ReadRecord> out;
    std::vector<uint8_t> buffer(KRV_MAX_PAYLOAD);
    for (;;) {
        // Set again for every record, because the call replaces it with the length of the record
        // just read.
        unsigned int size = static_cast<unsigned int>(buffer.size());
        int channel = -1, type = -1;
        uint64_t pts = 0;
        const int result = KRV_ReadFrame(handle, buffer.data(), &size, &channel, &type, &pts, nullptr);
        if (result != 0) {
            // Any other code is a test failure, but the records read so far are still returned for
            // comparison.
            EXPECT_EQ(result, KRV_E_END);
            return out;
        }
        out.push_back({channel, type, pts, {buffer.begin(), buffer.begin() + size}});
    }
}

KrvReader* OpenOrFail(const std::string& path) {
    KrvReader* handle = nullptr;
    EXPECT_EQ(KRV_OpenFile(&handle, path.c_str(), 0), 0) << path;
    return handle;
}

// The records lie back to back after the header: with payloads of 100 and 50 bytes, the second
// starts at header size + head size + 100.
std::vector<uint64_t> RecordOffsets(const std::vector<krvfixtures::WrittenRecord>& records) {
    std::vector<uint64_t> offsets;
    uint64_t at = quorin::kHeaderSize;
    for (const auto& record : records) {
        offsets.push_back(at);
        at += quorin::kRecordHeadSize + record.payload.size();
    }
    return offsets;
}

}  // namespace quorintest
