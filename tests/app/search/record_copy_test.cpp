/*
 * Checks byte by byte how CopyFileGroup carries a ZIDERO_FILE_GROUP over into a RecordFileEntry.
 * The source is filled with a changing pattern and the target with one fixed value, so that
 * copied, cleared and untouched bytes can be told apart afterwards. One test copies a well-formed
 * group, the other a group in which one path lacks its terminator, and that one also looks for the
 * line this leaves in the log. The logger is shared by the whole process, so it is shut down
 * before its settings are removed and again before its files are read.
 */
#include "app/search/record_copy.h"

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/helpers/log.h"
#include "platform/core/folders.h"

namespace {

// Not zero, so that a byte cleared by the copy differs from one it never reached.
constexpr unsigned char kOldByte = 0xAB;

// Every byte of the group differs from its neighbours; path slot s holds a
// text of 17 * s bytes, but the last fills all 259 bytes before its terminator.
std::unique_ptr<ZIDERO_FILE_GROUP> PatternedGroup() {
    auto group = std::make_unique<ZIDERO_FILE_GROUP>();
    auto* bytes = reinterpret_cast<unsigned char*>(group.get());
    // The values run from 1 to 251 and are never zero, so the only terminators are those set
    // below. Slots are 260 bytes apart, which shifts the pattern by 9 from one to the next, so a
    // copy from the wrong slot does not match.
    for (size_t i = 0; i < sizeof(ZIDERO_FILE_GROUP); ++i)
        bytes[i] = static_cast<unsigned char>(i % 251 + 1);
    for (int slot = 0; slot < 16; ++slot) group->paths[slot][slot == 15 ? 259 : 17 * slot] = '\0';
    return group;
}

std::unique_ptr<RecordFileEntry> UsedEntry() {
    auto entry = std::make_unique<RecordFileEntry>();
    std::memset(entry.get(), kOldByte, sizeof(RecordFileEntry));
    return entry;
}

bool AllBytesAre(const void* data, size_t size, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value) return false;
    return true;
}

// Every line the module's logger has written so far.
std::string LoggedText() {
    CLog::DestroyInstance();  // closes the file
    const std::string folder = core::StateDir() + "Log/";
    std::string text;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::ifstream in(folder + entry->d_name, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            text += content.str();
        }
        closedir(dir);
    }
    return text;
}

TEST(CopyFileGroupTest, CopiesEveryFieldClearsTheNameAndKeepsTheState) {
    const auto group = PatternedGroup();
    const auto entry = UsedEntry();

    CopyFileGroup(*entry, *group);

    for (int slot = 0; slot < 16; ++slot) {
        const size_t length = std::strlen(group->paths[slot]);
        ASSERT_EQ(std::memcmp(entry->group.paths[slot], group->paths[slot], length + 1), 0)
            << "slot " << slot;
        // Nothing past the terminator is read or written.
        EXPECT_TRUE(AllBytesAre(entry->group.paths[slot] + length + 1, 259 - length, kOldByte))
            << "slot " << slot;
    }
    // Everything from channel to the end of the struct is compared as one block, so a field added
    // there is covered without changing the test.
    const size_t pathsEnd = offsetof(ZIDERO_FILE_GROUP, channel);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&entry->group) + pathsEnd,
                          reinterpret_cast<const char*>(group.get()) + pathsEnd,
                          sizeof(ZIDERO_FILE_GROUP) - pathsEnd),
              0);
    EXPECT_TRUE(AllBytesAre(entry->name, sizeof(entry->name), 0));
    EXPECT_TRUE(AllBytesAre(&entry->state, sizeof(entry->state), kOldByte));
}

TEST(CopyFileGroupTest, APathWithoutTerminatorLeavesAnEmptySlotAndATraceLine) {
    CLog::DestroyInstance();
    unlink((core::ConfigDir() + "LOG.INI").c_str());  // the default level logs it
    auto group = PatternedGroup();
    // Overwrites the terminator at position 51 too. A plain string copy would now run on into slot
    // 4.
    std::memset(group->paths[3], 'p', sizeof(group->paths[3]));
    const auto entry = UsedEntry();

    CopyFileGroup(*entry, *group);

    EXPECT_EQ(entry->group.paths[3][0], '\0');
    // The refused slot gets a single byte, its terminator; the other 259 keep their old value.
    EXPECT_TRUE(AllBytesAre(entry->group.paths[3] + 1, 259, kOldByte));
    EXPECT_STREQ(entry->group.paths[2], group->paths[2]);
    EXPECT_STREQ(entry->group.paths[4], group->paths[4]);
    EXPECT_EQ(entry->group.count, group->count);
    EXPECT_TRUE(AllBytesAre(entry->name, sizeof(entry->name), 0));
    EXPECT_NE(LoggedText().find("path 3 has no terminator"), std::string::npos);
}

}  // namespace
