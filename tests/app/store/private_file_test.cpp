// Owner-only files: the mode whatever the umask or the mode of the file they
// replace, nothing left behind, and bounded reads.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/store/private_file.h"
#include "tests/support/test_home.h"

namespace {

// The mask 07777 drops the file-type bits, so the result compares directly with 0600. A failed
// stat gives 0, which equals no mode expected below.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A file that cannot be opened also reads as "", so an empty result alone does not show that the
// file exists.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Skips "." and ".." but counts a hidden name such as ".tmp", so a leftover working file shows up.
// A folder that cannot be opened counts 0.
int EntryCount(const std::string& folder) {
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
        if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.'))
            ++count;
    if (dir) closedir(dir);
    return count;
}

class PrivateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testsupport::HomeRoot() + "/private_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    }
    void TearDown() override { testsupport::RemoveTree(folder_); }
    std::string folder_;
};

TEST_F(PrivateFileTest, WriteGivesOwnerOnlyWhateverTheUmaskAndTheOldMode) {
    const std::string path = folder_ + "/secret.dat";
    // Umask 0 masks nothing, so the 0600 below has to come from the write itself. The umask
    // belongs to the whole process, hence the restore right after.
    const mode_t old = umask(0);
    // The length 8 (3 + 1 + 4) carries the zero byte; without it the string would end at "new".
    EXPECT_TRUE(WritePrivateFile(path, std::string("new\0file", 8)));
    umask(old);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Read(path), std::string("new\0file", 8));

    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_TRUE(WritePrivateFile(path, "second"));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(EntryCount(folder_), 1);
}

TEST_F(PrivateFileTest, WriteFailsWhereAFolderStands) {
    const std::string path = folder_ + "/taken";
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(WritePrivateFile(path, "x"));
    EXPECT_FALSE(CreatePrivateFile(path));
    EXPECT_EQ(EntryCount(folder_), 1);
}

TEST_F(PrivateFileTest, CreateMakesAnEmptyOwnerOnlyFileAndKeepsAnExistingOne) {
    const std::string path = folder_ + "/settings.ini";
    EXPECT_TRUE(CreatePrivateFile(path));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Read(path), "");

    std::ofstream(path) << "[A]\nk=v\n";
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(CreatePrivateFile(path));
    EXPECT_EQ(Read(path), "[A]\nk=v\n");
    // Unlike WritePrivateFile, which narrowed 0644 to 0600 above, creating over an existing file
    // leaves its mode alone.
    EXPECT_EQ(ModeOf(path), 0640u);
}

TEST_F(PrivateFileTest, ReadFileHeadStopsAtTheLimit) {
    const std::string path = folder_ + "/long.dat";
    std::ofstream(path, std::ios::binary) << std::string(10000, 'z');
    EXPECT_EQ(ReadFileHead(path, 56), std::string(56, 'z'));
    // A limit above the file's size returns the 10000 bytes there are. A missing file or a folder
    // gives no value, which differs from an empty text.
    EXPECT_EQ(ReadFileHead(path, 20000), std::string(10000, 'z'));
    EXPECT_FALSE(ReadFileHead(folder_ + "/missing", 56));
    EXPECT_FALSE(ReadFileHead(folder_, 56));
}

}  // namespace
