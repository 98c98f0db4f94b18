/*
 * Finds the partners of a recording by hashing paths instead of comparing each pair. FindGroupFile
 * gets the prefix length of the given path, has BucketsFor build the table for that length on
 * first use, and filters one bucket by position and by what is already taken. The index keeps a
 * reference to the records, so the list must outlive it and stay unchanged.
 */
#include "plugins/multi/name_groups.h"

#include <cstring>

#include "foundation/helpers/log.h"
#include "plugins/multi/recording_name.h"

namespace {

std::string_view PathOf(const ZIDERO_FILE_RECORD& record) {
    return std::string_view(record.path, strnlen(record.path, sizeof record.path));
}

// Bucket key: the prefix and the flag character after it.
std::string SlotKey(std::string_view path, size_t prefixLength) {
    // The two characters between prefix and flag are left out, so paths that differ only there or
    // after the flag share a bucket. The path must be longer than prefixLength + 2.
    std::string key(path.substr(0, prefixLength));
    key.push_back(path[prefixLength + 2]);
    return key;
}

}  // namespace

NameGroupIndex::NameGroupIndex(const std::vector<ZIDERO_FILE_RECORD>& records) : records_(records) {}

const NameGroupIndex::Buckets& NameGroupIndex::BucketsFor(size_t prefixLength) {
    const auto found = byPrefixLength_.find(prefixLength);
    if (found != byPrefixLength_.end()) return found->second;
    Buckets buckets;
    for (size_t i = 0; i < records_.size(); ++i) {
        const std::string_view path = PathOf(records_[i]);
        if (path.size() > prefixLength + 2) buckets[SlotKey(path, prefixLength)].push_back(i);
    }
    // References to elements of an unordered_map survive later insertions, so a returned table
    // stays valid when another prefix length is added.
    return byPrefixLength_.emplace(prefixLength, std::move(buckets)).first->second;
}

void NameGroupIndex::FindGroupFile(size_t first, const char* path, const std::vector<bool>& taken,
                                   std::vector<size_t>& found) {
    const std::string_view text(path);
    const size_t dash = text.rfind('-');
    const std::string tail(dash == std::string_view::npos ? std::string_view() : text.substr(dash));
    CLog::Write(CLog::GetInstance(), 2, "FindGroupFile: %s", tail.c_str());
    CLog::Write(CLog::GetInstance(), 2, "FindGroupFile: nNameLen %d",
                dash == std::string_view::npos ? 0 : static_cast<int>(dash + 7));
    const size_t prefixLength = GroupPrefixLength(text);
    // A prefix length of 0 means no grouping by name, and the file stays without partners.
    if (prefixLength == 0) return;
    const Buckets& buckets = BucketsFor(prefixLength);
    const auto bucket = buckets.find(SlotKey(text, prefixLength));
    if (bucket == buckets.end()) return;
    // Buckets are filled in listing order, so the indices found ascend as well.
    for (const size_t index : bucket->second)
        if (index >= first && !taken[index]) found.push_back(index);
}
