// Protected recordings: real H.264 key frames stored scrambled, the key
// check of open and check calls, and keys that never reach a log file.
#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/plugins/multi/multi_test_support.h"

namespace multitest {
namespace {

using multifixture::RecorderHeaderSpec;

// Every regular file below `folder`, read whole, with its path.
void CollectFiles(const std::string& folder, std::vector<std::pair<std::string, std::string>>& files) {
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened adds nothing, so callers must check for an empty list
    // themselves.
    if (dir == nullptr) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Following these two entries would make the recursion run in circles.
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link is neither a folder nor a regular file
        // here and is passed over.
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            CollectFiles(path, files);
        } else if (S_ISREG(info.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            files.emplace_back(path, content.str());
        }
    }
    closedir(dir);
}

// Each test starts with an empty folder holding at most one recording. WriteProtected uses the
// same name each time, so a later call replaces the earlier file.
class KeyCheckTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = FreshFolder("asf_keys"); }

    std::string WriteProtected(const RecorderHeaderSpec& header) {
        const std::string path = folder_ + kName;
        std::string error;
        // An EXPECT, since a function that returns a value cannot use the ASSERT macros.
        EXPECT_TRUE(Recording(kGop, header).Write(path, &error)) << error;
        return path;
    }

    // The length says how many bytes of the key count, not how long the key text is: with abcdef
    // and length 5 only abcde matters.
    static RecorderHeaderSpec Protected(const std::string& key, uint32_t length = 32) {
        RecorderHeaderSpec header;
        header.key = key;
        header.keyLength = length;
        return header;
    }

    std::string folder_;
};

TEST_F(KeyCheckTest, AScrambledKeyFrameDecodesWithItsKeyOnly) {
    const std::string path = WriteProtected(Protected("abc"));
    // The picture as it was before scrambling, which is the reference for both reads below.
    const mediastreams::EncodedPicture& plain = Pictures(kGop)[0];

    {
        // The right key stands second, so the open must go on after a key that does not match.
        OpenedFile file(path, {"wrong", "abc"}, 1);
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_FRAME frame{};
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
        ASSERT_EQ(frame.type, 0u);
        EXPECT_EQ(Copy(frame).bytes, plain.bytes);
        EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), 0);
    }
    {
        // Without the check the file opens and hands out the stored bytes: the size is that of the
        // plain picture, the content is not.
        OpenedFile file(path, {}, 0);
        ASSERT_EQ(file.Result(), 0);
        ZIDERO_FRAME frame{};
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
        ASSERT_EQ(frame.size, plain.bytes.size());
        EXPECT_NE(Copy(frame).bytes, plain.bytes);
    }
    EXPECT_EQ(OpenedFile(path, {"wrong"}, 1).Result(), 2);

    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME names{};
    const std::vector<ZIDERO_KEY> wrong = KeyList({"wrong"});
    const std::vector<ZIDERO_KEY> both = KeyList({"wrong", "abc"});
    EXPECT_EQ(Module().ZIDERO_CheckFile(path.c_str(), wrong.data(), 1, 1, &terminal, &names), 2);
    EXPECT_EQ(Module().ZIDERO_CheckFile(path.c_str(), both.data(), 2, 1, &terminal, &names), 0);
    // The wrong key does no harm once the check is off.
    EXPECT_EQ(Module().ZIDERO_CheckFile(path.c_str(), wrong.data(), 1, 0, &terminal, &names), 0);
    EXPECT_EQ(Module().ZIDERO_CheckFolder(folder_.c_str(), wrong.data(), 1, 1, &terminal, &names), 2);
    const auto search = [](const ZIDERO_FILE_GROUP*, void*) {};
    // The groups are thrown away; the call makes the folder search pass over the protected file
    // before the logs are read.
    Module().ZIDERO_SearchFile(folder_.c_str(), nullptr, search);

    std::vector<std::pair<std::string, std::string>> files;
    CollectFiles(getenv("XDG_STATE_HOME"), files);
    // Without a log file the loop below would pass having looked at nothing.
    ASSERT_FALSE(files.empty()) << "the module wrote no log";
    for (const auto& [file, content] : files) EXPECT_EQ(content.find("abc"), std::string::npos) << file;
}

TEST_F(KeyCheckTest, KeyLengthAndListDecide) {
    struct Case {
        const char* what;
        std::string key;
        uint32_t length;
        std::vector<std::string> keys;
        int checkKey;
        int result;
        // Whether the first frame equals the plain picture; looked at only when the file is
        // expected to open.
        bool plainFrames;
    };
    // The key abcdeX passes at length 5 because its first five characters agree with abcdef.
    // Length 0 leaves nothing to compare, so no key is needed and the frames are plain. With the
    // check off, an unmatched key opens the file but leaves the frames scrambled.
    const Case cases[] = {
        {"length 0 matches without keys", "abc", 0, {}, 1, 0, true},
        {"empty list refused", "abc", 32, {}, 1, 2, false},
        {"empty entries are passed over", "abc", 32, {"", "abc"}, 1, 0, true},
        {"a key of 39 characters", std::string(39, 'k'), 32, {std::string(39, 'k')}, 1, 0, true},
        {"length 5 checks and unscrambles 5 bytes", "abcdef", 5, {"abcdeX"}, 1, 0, true},
        {"no check opens scrambled", "abc", 32, {"nope"}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteProtected(Protected(c.key, c.length));
        OpenedFile file(path, c.keys, c.checkKey);
        ASSERT_EQ(file.Result(), c.result);
        if (c.result != 0) continue;
        ZIDERO_FRAME frame{};
        ASSERT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
        EXPECT_EQ(Copy(frame).bytes == Pictures(kGop)[0].bytes, c.plainFrames);
    }
}

}  // namespace
}  // namespace multitest
