// Writes a .krv file, for test fixtures: the header, then records in the
// order given, then either Finish (the key index and the channels' times) or
// LeaveUnfinished (no index, as a recorder leaves a file after a power loss).
// The file is written under a temporary name in the target's folder and
// renamed only once complete; a writer that fails or is dropped before it
// ends removes it. One thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "outside/quorin/krv_format.h"

namespace quorin {

class KrvWriter {
public:
    KrvWriter() = default;
    ~KrvWriter();
    KrvWriter(const KrvWriter&) = delete;
    KrvWriter& operator=(const KrvWriter&) = delete;

    // Writes the header (not finished, no times). False when the file cannot
    // be created.
    bool Open(const std::string& path, const KrvHeader& header);
    // False, writing nothing, for a channel above 15, a type above 3, a
    // payload above 16 MiB, a time before the channel's previous one, or
    // after a write error.
    bool WriteRecord(int channel, int type, uint64_t pts, std::span<const uint8_t> payload,
                     uint64_t secondTime = 0);
    // Appends the key index and rewrites the header. False on any write
    // error, after removing the file.
    bool Finish();
    bool LeaveUnfinished();

private:
    bool Write(std::span<const uint8_t> bytes);
    bool Complete();
    void Abandon();

    int fd_ = -1;
    std::string path_;
    std::string temporary_;
    KrvHeader header_;
    uint64_t offset_ = 0;
    bool failed_ = false;
    std::vector<IndexEntry> keys_;
    std::vector<bool> seen_ = std::vector<bool>(kChannels, false);
    std::vector<uint64_t> lastPts_ = std::vector<uint64_t>(kChannels, 0);
    std::vector<bool> hasVideo_ = std::vector<bool>(kChannels, false);
};

}  // namespace quorin
