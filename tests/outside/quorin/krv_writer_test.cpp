// KrvWriter: what it refuses, and that a failed file leaves nothing behind.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "outside/quorin/krv_writer.h"
#include "tests/outside/quorin/quorin_test_support.h"

namespace {

using namespace quorintest;

int EntriesIn(const std::string& folder) {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        // Only the entries for the folder itself and its parent are meant to be skipped. A hidden
        // file such as .tmp counts, so a leftover temporary file would be noticed.
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.')) ++count;
        closedir(dir);
    }
    return count;
}

TEST(KrvWriter, RefusesWhatTheFormatCannotHold) {
    const std::string folder = FreshFolder("refuse");
    quorin::KrvWriter writer;
    ASSERT_TRUE(writer.Open(folder + "r.krv", krvfixtures::RecordingPlan::DefaultHeader()));
    const std::vector<uint8_t> small(10, 1);
    const std::vector<uint8_t> huge(quorin::kMaxPayload + 1, 0);
    ASSERT_TRUE(writer.WriteRecord(0, 0, 1000, small));
    struct Case {
        const char* what;
        int channel;
        int type;
        uint64_t pts;
        const std::vector<uint8_t>& payload;
    };
    // Each case breaks one rule and keeps the rest valid: time 2000 is later than the 1000 already
    // written to channel 0, while 999 is earlier. The large payload is one byte over the limit.
    const Case cases[] = {
        {"channel 16", 16, 0, 2000, small},  {"channel -1", -1, 0, 2000, small},
        {"type 4", 0, 4, 2000, small},       {"payload over 16 MiB", 0, 0, 2000, huge},
        {"time going back", 0, 1, 999, small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(writer.WriteRecord(c.channel, c.type, c.pts, c.payload));
    }
    EXPECT_TRUE(writer.WriteRecord(1, 0, 500, small));  // another channel keeps its own time
    ASSERT_TRUE(writer.Finish());
    KrvReader* handle = OpenOrFail(folder + "r.krv");
    ASSERT_NE(handle, nullptr);
    // The two accepted records are all that is there, so a refusal writes nothing and leaves the
    // writer usable.
    EXPECT_EQ(ReadAll(handle).size(), 2u);
    KRV_CloseFile(handle);
    EXPECT_EQ(EntriesIn(folder), 1);
}

TEST(KrvWriter, AWriterDroppedBeforeItEndsLeavesNothing) {
    const std::string folder = FreshFolder("dropped");
    {
        quorin::KrvWriter writer;
        ASSERT_TRUE(writer.Open(folder + "x.krv", krvfixtures::RecordingPlan::DefaultHeader()));
        // Finish is never called; the destructor at the end of this scope has to remove what was
        // written.
        ASSERT_TRUE(writer.WriteRecord(0, 0, 1, std::vector<uint8_t>(100, 2)));
    }
    EXPECT_EQ(EntriesIn(folder), 0);
}

TEST(KrvWriter, AWriteErrorFailsFinishAndLeavesNothing) {
    const std::string folder = FreshFolder("full");
    // The limit and the ignored signal apply to a whole process, so they are set in a child and
    // not in the test program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit stands in for a full disk: writes past it fail.
        signal(SIGXFSZ, SIG_IGN);
        // Ten payloads of 50000 bytes make 500000, well past the limit of 200000. With SIGXFSZ
        // ignored, the write fails with an error and does not kill the child.
        const rlimit limit{200000, 200000};
        setrlimit(RLIMIT_FSIZE, &limit);
        quorin::KrvWriter writer;
        if (!writer.Open(folder + "f.krv", krvfixtures::RecordingPlan::DefaultHeader())) _exit(2);
        const std::vector<uint8_t> payload(50000, 7);
        for (int i = 0; i < 10; ++i) writer.WriteRecord(0, 0, static_cast<uint64_t>(i), payload);
        // _exit runs no destructors, so Finish itself has to remove the failed file. The results
        // of WriteRecord are ignored, since the error has to reach Finish in any case. Exit code 2
        // means the file did not open, 3 that Finish claimed success.
        _exit(writer.Finish() ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(EntriesIn(folder), 0);
}

}  // namespace
