/*
 * Exercises the gui key store through its public calls and through the files it keeps under the
 * XDG config folder. The fixture gives every test a freshly created root key. Values are then
 * written and read in this process, or in a separate key_store_client process that shares the same
 * folder, so a result cannot rest on one process's memory alone. Some tests edit or replace the
 * Values file itself and then look both at what the store returns and at what it logged. Others
 * cut a rewrite short or run several writers at once to check that stored values survive.
 */
#include "platform/gui/key_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"

namespace {

using testsupport::ReadFile;

constexpr const char* kRoot = "Software\\KESTRAV\\";
constexpr const char* kAuth = "Software\\KESTRAV\\Auth";

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Reads the environment on each call, so XDG_CONFIG_HOME must be set before the first use. The
// result ends in a slash and callers append file names directly.
std::string StoreFolder() { return std::string(getenv("XDG_CONFIG_HOME")) + "/KESTRAV/"; }

// Starts the client program on the same store and returns its wait status.
int RunClient(const std::vector<std::string>& arguments) {
    const std::string program = std::string(CORVANE_BIN_DIR) + "/key_store_client";
    // The program path doubles as argv[0]; the caller's arguments start at argv[1].
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = core::SpawnProcess(program, argv);
    // A failed start and a failed wait both come back as -1 in place of a wait status.
    if (pid < 0) return -1;
    int status = 0;
    // A signal can interrupt the wait while the child is still running. Retrying on EINTR keeps
    // that from being taken for a failure and leaving the child unreaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

using testsupport::ExitedCleanly;

// Names come in whatever order readdir gives, subfolders and hidden files included. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The mask drops the file type but keeps setuid, setgid and sticky next to the permission bits, so
// a stray extra bit also breaks a comparison with 0700. A path that cannot be read gives 0, which
// matches none of the expected modes.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class KeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store folder outlives a single test, so values and sub keys left by an earlier one
        // are removed before the root is created again.
        gui::DeleteKeyTree(kRoot);
        ASSERT_TRUE(gui::CreateKey(kRoot));
    }
};

TEST_F(KeyStoreTest, AwkwardNamesAndDataRoundTripThroughAFreshProcess) {
    // These names and data contain what a line-based text file could trip over: separators,
    // brackets, line breaks, a NUL, bytes that are not UTF-8, and an empty name. The NUL case
    // passes its length of 10 explicitly, because a view built from the bare literal would end
    // after "nul".
    const std::vector<core::KeyStoreValue> values = {
        {"admin", REG_SZ, Bytes("first user")},
        {"Admin", REG_SZ, Bytes("second user")},  // value names are case-sensitive
        {"a=b[c]", REG_SZ, Bytes("x=y\n[z]\r\n")},
        {"line\nbreak", REG_BINARY, Bytes(std::string_view("nul\0inside", 10))},
        {"\xE7\x94\xA8\xE6\x88\xB7 M\xC3\xBCller", REG_SZ, Bytes("\xC3\xA9t\xC3\xA9")},
        {"raw", REG_BINARY, Bytes("\xff\xfe\x80 not UTF-8")},
        {"Authentication", REG_SZ, {0x01, 0x00, 0x00, 0x00}},
        {"", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
    };
    for (const auto& value : values)
        ASSERT_TRUE(gui::SetValue(kRoot, value.name, value.type, value.data)) << value.name;

    const std::string dumpFile = testsupport::HomeRoot() + "/dump.txt";
    ASSERT_TRUE(ExitedCleanly(RunClient({"dump", kRoot, dumpFile})));
    std::ostringstream expected;
    // The dump is compared as one text, so the values must also come back in the order they were
    // set. Hex keeps line breaks and NULs from splitting a line: the name "raw" becomes 726177,
    // and the empty name becomes "-".
    for (const auto& value : values) {
        const auto hex = [](const auto& bytes) {
            std::string out;
            char digits[3];
            // The unsigned type matters for the names, whose char may be signed: 0xE7 would
            // otherwise widen to a negative int and print as ffffffe7, cut to fit the buffer.
            for (unsigned char byte : bytes) {
                std::snprintf(digits, sizeof digits, "%02x", byte);
                out += digits;
            }
            return out.empty() ? std::string("-") : out;
        };
        expected << hex(value.name) << ' ' << value.type << ' ' << hex(value.data) << '\n';
    }
    EXPECT_EQ(ReadFile(dumpFile), expected.str());

    // And back: what another process wrote reads here exactly.
    ASSERT_TRUE(ExitedCleanly(RunClient({"write", kRoot, "p", "2"})));
    EXPECT_EQ(gui::QueryStringValue(kRoot, "p1"), "value 1");
    // The client's rewrite must carry over values it did not touch. The data also keeps its zero
    // bytes although its type is text, since QueryValue returns the raw bytes.
    const auto login = gui::QueryValue(kRoot, "Authentication");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->type, REG_SZ);
    EXPECT_EQ(login->bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(KeyStoreTest, FoldersArePrivateAndFilesOwnerOnly) {
    ASSERT_TRUE(gui::CreateKey(kAuth));
    ASSERT_TRUE(gui::SetStringValue(kRoot, "admin", "record"));
    ASSERT_TRUE(gui::SetStringValue(kAuth, "Authentication", "1"));
    EXPECT_EQ(ModeOf(StoreFolder()), 0700u);
    // The key was created as "Auth" but its folder on disk is "auth", so code that looks at the
    // files must use the lower-case name.
    EXPECT_EQ(ModeOf(StoreFolder() + "auth"), 0700u);
    EXPECT_EQ(ModeOf(StoreFolder() + "Values"), 0600u);
    EXPECT_EQ(ModeOf(StoreFolder() + "auth/Values"), 0600u);
}

TEST_F(KeyStoreTest, KeyPathsOutsideTheStoreAreRefused) {
    // Accepted spellings differ in case, may end in a backslash and may start with the current
    // user's root. The last path also shows that missing parents are created, as "Users" does not
    // exist yet.
    for (const char* path :
         {"Software\\KESTRAV", "software\\kestrav\\",
          "HKEY_CURRENT_USER\\Software\\KESTRAV\\Auth", "SOFTWARE\\KESTRAV\\Users\\admin"}) {
        EXPECT_TRUE(gui::CreateKey(path)) << path;
        EXPECT_TRUE(gui::KeyExists(path)) << path;
    }
    // The store's name must match as a whole component, so "KESTRAVX" fails although it starts the
    // same way. Empty, "." and ".." components are refused, and so is a forward slash, which would
    // be a folder separator on disk.
    for (const char* path :
         {"", "Software", "Software\\Other", "Software\\KESTRAVX", "Software/KESTRAV",
          "HKEY_LOCAL_MACHINE\\Software\\KESTRAV", "Software\\KESTRAV\\..",
          "Software\\KESTRAV\\.\\x", "Software\\KESTRAV\\a\\\\b", "Software\\KESTRAV\\a/b",
          "Software\\KESTRAV\\..\\..\\escape"}) {
        EXPECT_FALSE(gui::CreateKey(path)) << path;
        EXPECT_FALSE(gui::KeyExists(path)) << path;
        EXPECT_FALSE(gui::SetStringValue(path, "v", "x")) << path;
        // False here means the path was refused. Deleting a valid key that does not exist returns
        // true instead.
        EXPECT_FALSE(gui::DeleteKeyTree(path)) << path;
    }
    EXPECT_THAT(FolderNames(std::string(getenv("XDG_CONFIG_HOME"))),
                ::testing::Not(::testing::Contains("escape")));
}

TEST_F(KeyStoreTest, KeyNamesFoldCaseAndValuesNeverListSubKeys) {
    ASSERT_TRUE(gui::CreateKey(kAuth));
    EXPECT_TRUE(gui::KeyExists("Software\\KESTRAV\\AUTH"));
    // Written through one spelling and read back through another, so both must lead to the same
    // key.
    ASSERT_TRUE(gui::SetValue("software\\kestrav\\auth", "Authentication", REG_SZ, {0, 0, 0, 0}));
    EXPECT_EQ(gui::QueryValue(kAuth, "Authentication")->bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_FALSE(gui::QueryValue(kAuth, "authentication")) << "value names compare exactly";

    ASSERT_TRUE(gui::SetStringValue(kRoot, "b", "2"));
    ASSERT_TRUE(gui::SetStringValue(kRoot, "a", "1"));
    // Setting "b" again replaces its data but keeps its place, so the list reads b, a: neither
    // sorted nor moved to the end. The "auth" sub key created above must not show up in it.
    ASSERT_TRUE(gui::SetStringValue(kRoot, "b", "3"));
    const auto listed = gui::EnumValues(kRoot);
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const auto& value : *listed) names.push_back(value.name);
    EXPECT_THAT(names, ::testing::ElementsAre("b", "a"));
    EXPECT_EQ(gui::QueryStringValue(kRoot, "b"), "3");
}

TEST_F(KeyStoreTest, ValuesAndKeysGoAway) {
    // Creates the whole chain in one call; the value set on "deep" below succeeds only because the
    // intermediate keys exist as well.
    ASSERT_TRUE(gui::CreateKey("Software\\KESTRAV\\Users\\deep\\er"));
    ASSERT_TRUE(gui::SetStringValue("Software\\KESTRAV\\Users\\deep", "x", "1"));
    ASSERT_TRUE(gui::SetStringValue(kRoot, "keep", "1"));
    ASSERT_TRUE(gui::SetStringValue(kRoot, "drop", "1"));

    EXPECT_TRUE(gui::DeleteValue(kRoot, "drop"));
    // Removing a value that is absent counts as success as long as its key exists; with the key
    // itself gone, the same call fails.
    EXPECT_TRUE(gui::DeleteValue(kRoot, "never there"));
    EXPECT_FALSE(gui::QueryValue(kRoot, "drop"));
    EXPECT_TRUE(gui::QueryValue(kRoot, "keep"));

    EXPECT_TRUE(gui::DeleteKeyTree("Software\\KESTRAV\\Users"));
    EXPECT_FALSE(gui::KeyExists("Software\\KESTRAV\\Users\\deep"));
    EXPECT_FALSE(gui::QueryValue("Software\\KESTRAV\\Users\\deep", "x"));
    // A missing key gives no list at all, which callers can tell apart from a key that holds no
    // values.
    EXPECT_FALSE(gui::EnumValues("Software\\KESTRAV\\Users"));
    EXPECT_FALSE(gui::SetStringValue("Software\\KESTRAV\\Users", "x", "1"))
        << "a value needs an existing key";
    EXPECT_FALSE(gui::DeleteValue("Software\\KESTRAV\\Users", "x"));
    EXPECT_TRUE(gui::DeleteKeyTree("Software\\KESTRAV\\Users")) << "already gone";
    EXPECT_TRUE(gui::QueryValue(kRoot, "keep"));
}

TEST_F(KeyStoreTest, TextValuesStopAtTheirTerminator) {
    // The length of 4 puts the terminator into the stored data. Reading as text has to drop it, or
    // the result would be four characters long.
    ASSERT_TRUE(gui::SetValue(kRoot, "terminated", REG_SZ, Bytes(std::string_view("abc\0", 4))));
    EXPECT_EQ(gui::QueryStringValue(kRoot, "terminated"), "abc");
    ASSERT_TRUE(gui::SetValue(kRoot, "number", REG_DWORD, {1, 0, 0, 0}));
    EXPECT_FALSE(gui::QueryStringValue(kRoot, "number")) << "not a text value";
}

TEST_F(KeyStoreTest, ADamagedLineIsSkippedAndItsNeighboursRead) {
    ASSERT_TRUE(gui::SetStringValue(kRoot, "before", "1"));
    ASSERT_TRUE(gui::SetStringValue(kRoot, "after", "2"));
    const std::string path = StoreFolder() + "Values";
    std::string text = ReadFile(path);
    const size_t afterLine = text.find("after=");
    ASSERT_NE(afterLine, std::string::npos);
    text.insert(afterLine, "broken line without separator\nbad=1:%zz\n");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the store reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    EXPECT_EQ(gui::QueryStringValue(kRoot, "before"), "1");
    EXPECT_EQ(gui::QueryStringValue(kRoot, "after"), "2");
    EXPECT_EQ(gui::EnumValues(kRoot)->size(), 2u);
    std::string log;
    for (const auto& name : FolderNames(core::StateDir() + "Log"))
        log += ReadFile(core::StateDir() + "Log/" + name);
    EXPECT_THAT(log, ::testing::HasSubstr("line 3 skipped"));
    EXPECT_THAT(log, ::testing::HasSubstr("line 4 skipped"));
    // A change rewrites the readable values only.
    ASSERT_TRUE(gui::SetStringValue(kRoot, "new", "3"));
    EXPECT_EQ(gui::EnumValues(kRoot)->size(), 3u);
    EXPECT_EQ(ReadFile(path).find("broken"), std::string::npos);
}

// A FIFO in place of the values is refused at once, read or written, and
// said in the log; the store goes on when it is a file again.
TEST_F(KeyStoreTest, AFifoInPlaceOfTheValuesIsRefusedWithoutWaiting) {
    ASSERT_TRUE(gui::SetStringValue(kRoot, "kept", "1"));
    const std::string path = StoreFolder() + "Values";
    // The FIFO has to take over the exact path. A plain blocking open of it for reading would wait
    // for a writer that never comes, and the test would hang.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(gui::QueryStringValue(kRoot, "kept"), std::nullopt);
    EXPECT_FALSE(gui::EnumValues(kRoot).has_value());
    EXPECT_FALSE(gui::SetStringValue(kRoot, "new", "2"));
    std::string log;
    for (const auto& name : FolderNames(core::StateDir() + "Log"))
        log += ReadFile(core::StateDir() + "Log/" + name);
    EXPECT_THAT(log, ::testing::HasSubstr(path + " is not a regular file (a FIFO): refused"));
    ASSERT_EQ(unlink(path.c_str()), 0);
    // With the FIFO gone there is no values file, so this write has to create one.
    EXPECT_TRUE(gui::SetStringValue(kRoot, "new", "2"));
    EXPECT_EQ(gui::QueryStringValue(kRoot, "new"), "2");
}

TEST_F(KeyStoreTest, ARewriteCutShortByTheFileSizeLimitLeavesTheOldValues) {
    ASSERT_TRUE(gui::SetStringValue(kRoot, "admin", "old record"));
    ASSERT_TRUE(gui::SetValue(kRoot, "Authentication", REG_SZ, {1, 0, 0, 0}));
    const std::string before = ReadFile(StoreFolder() + "Values");

    // Killed by the signal in the middle of the write, and the write
    // failing with the signal ignored: both leave the old file whole.
    struct Case {
        const char* ignoreSignal;
        bool killed;
    };
    // Going over a file size limit raises SIGXFSZ, which kills by default; when it is ignored, the
    // write fails with an error instead. The killed run goes first, so its temporary file may
    // still be there when the second run lists the folder, and that is why ".Values." names are
    // accepted.
    for (const Case c : {Case{"0", true}, Case{"1", false}}) {
        SCOPED_TRACE(c.ignoreSignal);
        const int status =
            RunClient({"write-limited", kRoot, "big", "1000000", "4096", c.ignoreSignal});
        if (c.killed) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 1) << "the failed write is reported";
            // Only a killed writer can leave its temporary file behind.
            for (const auto& name : FolderNames(StoreFolder()))
                EXPECT_TRUE(name == "Values" || name.rfind(".Values.", 0) == 0) << name;
        }
        // Comparing the raw bytes shows that the file was not touched at all, not merely that its
        // old values can still be read.
        EXPECT_EQ(ReadFile(StoreFolder() + "Values"), before);
        EXPECT_EQ(gui::QueryStringValue(kRoot, "admin"), "old record");
        EXPECT_FALSE(gui::QueryValue(kRoot, "big"));
    }
    // The store still takes changes afterwards.
    ASSERT_TRUE(gui::SetStringValue(kRoot, "later", "ok"));
    // The three are "admin", "Authentication" and "later"; "big" must not have slipped in.
    EXPECT_EQ(gui::EnumValues(kRoot)->size(), 3u);
}

TEST_F(KeyStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 100;
    const std::string program = std::string(CORVANE_BIN_DIR) + "/key_store_client";
    std::vector<pid_t> writers;
    for (const char* prefix : {"first-", "second-"}) {
        // Both clients are started before this process begins its own loop, so that the three
        // writers overlap.
        const pid_t pid = core::SpawnProcess(
            program, {program, "write", kRoot, prefix, std::to_string(kEach)});
        ASSERT_GT(pid, 0);
        writers.push_back(pid);
    }
    // This process writes at the same time too.
    for (int i = 0; i < kEach; ++i)
        ASSERT_TRUE(gui::SetStringValue(kRoot, "third-" + std::to_string(i),
                                        "value " + std::to_string(i)));
    // Both writers must have ended before the values are counted, or late writes would look like
    // lost ones.
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(ExitedCleanly(status));
    }

    const auto values = gui::EnumValues(kRoot);
    ASSERT_TRUE(values);
    // Each change rewrites the shared file, so a writer working from a stale copy would wipe out
    // another's value and leave fewer than 300.
    EXPECT_EQ(values->size(), 3u * kEach);
    for (const char* prefix : {"first-", "second-", "third-"})
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(gui::QueryStringValue(kRoot, prefix + std::to_string(i)),
                      "value " + std::to_string(i))
                << prefix << i;
}

}  // namespace
