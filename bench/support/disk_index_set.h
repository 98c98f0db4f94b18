// The recorder disk set of 100,000 index records the disk benchmarks share:
// four disks of 25,000 entries, 16 channels, 10-minute files with section
// rows and a few events, in time order, ring order (a recorder that has
// wrapped) or shuffled. Built once per order and kept in the temporary
// folder between runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"

namespace diskindexset {

constexpr unsigned kDisks = 4;
constexpr uint32_t kEntriesPerDisk = 25000;
constexpr unsigned kChannels = 16;
constexpr uint32_t kFileSeconds = 600;
constexpr uint32_t kFirstStart = 1'600'000'000;
constexpr uint32_t kSetSeconds = kDisks * kEntriesPerDisk / kChannels * kFileSeconds;

enum class Order { Time, Ring, Shuffled };

inline const char* OrderName(Order order) {
    return order == Order::Time ? "time" : order == Order::Ring ? "ring" : "shuffled";
}

inline testsupport::DiskEntry EntryOf(unsigned disk, uint32_t i) {
    const uint32_t record = disk * kEntriesPerDisk + i;
    testsupport::DiskEntry entry;
    entry.channel = record % kChannels;
    entry.start = kFirstStart + record / kChannels * kFileSeconds;
    entry.end = entry.start + kFileSeconds;
    entry.sections = {{entry.start, entry.start + 300}, {entry.start + 320, entry.end}};
    if (record % 50 == 0)
        entry.events = {{1, 0, entry.start + 10}, {1, 0x80000000u, entry.start + 40}};
    return entry;
}

// The set's root folder, without a trailing '/'.
inline std::string DiskSet(Order order) {
    const std::string root = (std::filesystem::temp_directory_path() /
                              (std::string("corvane-disk-index-bench-1-") + OrderName(order)))
                                 .string();
    for (unsigned disk = 0; disk < kDisks; ++disk) {
        const std::string folder = root + "/" + testsupport::TarvikFolderName(disk);
        if (std::filesystem::exists(folder + "/reclog.bin")) continue;
        testsupport::RecorderDiskBuilder builder;
        builder.channels = kChannels;
        builder.sectionsPerFile = 4;
        builder.eventsPerFile = 4;
        for (uint32_t i = 0; i < kEntriesPerDisk; ++i) builder.entries.push_back(EntryOf(disk, i));
        if (order == Order::Ring)
            std::rotate(builder.entries.begin(), builder.entries.begin() + 10000, builder.entries.end());
        if (order == Order::Shuffled)
            std::shuffle(builder.entries.begin(), builder.entries.end(), std::mt19937(disk));
        builder.WriteTo(folder + ".part");
        std::filesystem::rename(folder + ".part", folder);
    }
    return root;
}

}  // namespace diskindexset
