// Damaged indexes loaded from memory and queried: a clean failure or answers
// from what fits (the sanitizer build shows that nothing reads past a buffer).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/random_access_source.h"
#include "backends/disk_index/rec_video_index.h"
#include "backends/disk_index/rec_video_index_manager.h"
#include "tests/fixtures/disk_recordings/recorder_disk_builder.h"

namespace {

using testsupport::RecorderDiskBuilder;

// Marks the event row that closes an event. A row with 0 in this place opens it, so the pair at
// 1100 and 1200 below counts as one event.
constexpr uint32_t kClose = 0x80000000u;

// Two channel-0 files with a section and an event each.
RecorderDiskBuilder SoundDisk() {
    RecorderDiskBuilder disk;
    disk.channels = 2;
    // Each file has room for two sections and three events but fills fewer. The table offsets
    // computed in the cases depend on these two numbers and on there being two files.
    disk.sectionsPerFile = 2;
    disk.eventsPerFile = 3;
    // The reference is finished with before the next File call, so a growing entry list cannot
    // leave it dangling.
    auto& first = disk.File(0, 1000, 1600);
    first.sections = {{1000, 1500}};
    first.events = {{1, 0, 1100}, {1, kClose, 1200}};
    auto& second = disk.File(0, 2000, 2600);
    second.sections = {{2000, 2500}};
    second.events = {{1, 0, 2100}, {1, kClose, 2200}};
    return disk;
}

// `damage` may change the builder before the bytes are made, cut the finished bytes, or both. The
// counts are what both channels together must answer; they stay 0 where loading fails.
struct DamageCase {
    const char* name;
    std::function<std::vector<uint8_t>(RecorderDiskBuilder&)> damage;
    bool loads;
    int files = 0, sections = 0, events = 0;
};

std::vector<uint8_t> Built(RecorderDiskBuilder& disk) { return disk.Bytes(); }

TEST(DamagedIndexTest, FailsCleanlyOrAnswersFromWhatFits) {
    const std::vector<DamageCase> cases = {
        {"sound", Built, true, 2, 2, 2},
        {"head cut at 59 bytes",
         [](RecorderDiskBuilder& d) {
             auto bytes = d.Bytes();
             // The entry table starts at byte 64, so this ends five bytes before it.
             bytes.resize(59);
             return bytes;
         },
         false},
        {"entry table cut",
         [](RecorderDiskBuilder& d) {
             auto bytes = d.Bytes();
             // Head, one whole entry of 56 bytes and 10 bytes of the second: 130 bytes in all.
             bytes.resize(64 + 56 + 10);
             return bytes;
         },
         false},
        {"section and event tables cut after the first row",
         [](RecorderDiskBuilder& d) {
             // Copies of the first rows at the end, the second rows cut off.
             const std::vector<uint8_t> sound = d.Bytes();
             const uint32_t size = static_cast<uint32_t>(sound.size());
             // 64 + 2 * 56 = 176 is the first section row and 176 + 2 * 16 = 208 the first event
             // row. One file's section row takes 16 bytes and its event row 48.
             const size_t sectionRow = 64 + 2 * 56;
             const size_t eventRow = sectionRow + 2 * 16;
             // Set after `sound` was built and before the second build, so the head points at the
             // copies. These have to start exactly at `size`, sections first.
             d.sectionTableOffset = size;
             d.eventTableOffset = size + 16;
             std::vector<uint8_t> bytes = d.Bytes();
             bytes.insert(bytes.end(), sound.begin() + sectionRow, sound.begin() + sectionRow + 16);
             bytes.insert(bytes.end(), sound.begin() + eventRow, sound.begin() + eventRow + 48);
             return bytes;
         },
         true, 2, 1, 1},
        {"tables near 2^32",
         [](RecorderDiskBuilder& d) {
             // In 32 bits, 0xFFFFFFF8 + 16 wraps to 8, which lies inside the buffer, so a bounds
             // check on the wrapped sum would pass. The entries are intact, hence two files
             // without sections or events.
             d.sectionTableOffset = 0xFFFFFFF8u;
             d.eventTableOffset = 0xFFFFFFF0u;
             return d.Bytes();
         },
         true, 2, 0, 0},
        {"entry table near 2^32",
         [](RecorderDiskBuilder& d) {
             // Adding one entry of 56 bytes gives exactly 2^32, which is 0 in 32 bits.
             d.entryTableOffset = 0xFFFFFFC8u;
             return d.Bytes();
         },
         false},
        {"no section or event rows",
         [](RecorderDiskBuilder& d) {
             d.sectionsPerFile = 0;
             d.eventsPerFile = 0;
             return d.Bytes();
         },
         true, 2, 0, 0},
        {"stray markers",
         [](RecorderDiskBuilder& d) {
             // None of these rows makes an event: the second field is neither 0 nor exactly
             // kClose, the time is 0, the first field is 0x200000, or a close has no opening row.
             d.entries[0].events = {{1, 0x40000000u, 1100}, {1, kClose | 1, 1200}, {1, kClose, 0}};
             d.entries[1].events = {{0x200000, 0, 2100}, {0x200000, kClose, 2200}, {1, kClose, 2300}};
             return d.Bytes();
         },
         true, 2, 2, 0},
        {"times running backwards",
         [](RecorderDiskBuilder& d) {
             // The reversed file is still listed, while its reversed section and event drop out;
             // the one section and one event left come from the second file.
             d.entries[0].start = 1600;
             d.entries[0].end = 1000;
             d.entries[0].sections = {{1500, 1000}};
             d.entries[0].events = {{1, 0, 1200}, {1, kClose, 1100}};
             return d.Bytes();
         },
         true, 2, 1, 1},
    };
    for (const DamageCase& c : cases) {
        RecorderDiskBuilder disk = SoundDisk();
        std::vector<uint8_t> bytes = c.damage(disk);
        auto index = std::make_unique<CRecVideoIndex>();
        const bool loaded =
            index->LoadFromSource(0, "/damaged", 2, core::RandomAccessSource::FromBytes(bytes));
        EXPECT_EQ(loaded, c.loads) << c.name;
        CRecVideoIndexManager manager("/damaged");
        // The manager takes ownership, even of an index that failed to load, and `index` is empty
        // from here on. Such a disk must answer 0 to each query.
        manager.AppendDisk(std::move(index));
        CMyList<_file_info_st> files[2];
        CMyList<_sectionInfo_st> sections[2];
        CMyList<_event_index_info_st> events[2];
        // 0x3 selects channels 0 and 1, and 0 to 10000 covers the times in use, so nothing is left
        // out by the query itself.
        EXPECT_EQ(manager.GetFileInfo(0x3, 0, 10000, files, 2), c.files) << c.name;
        EXPECT_EQ(manager.GetSectionInfo(0x3, 0, 10000, sections, 2, 1), c.sections) << c.name;
        EXPECT_EQ(manager.GetEventInfo(0x3, ~0u, 0, 10000, events, 2), c.events) << c.name;
        CMyList<_tarvik_date> days;
        manager.GetDateInfo(days);
        // A disk that loads yields days even without section or event rows, since its files alone
        // supply them.
        EXPECT_EQ(days.GetCount() > 0, c.loads) << c.name;
    }
}

}  // namespace
