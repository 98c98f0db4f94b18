// Segments and futexes for real: two mappings of one segment, a forked child
// waiting on a word of it, and segments left behind by a process that died.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/core/futex.h"
#include "platform/core/shared_memory.h"

namespace {

// The process id separates parallel runs and the counter separates calls within one run, as in
// "/corvane-test-1234-shared-1".
std::string UniqueSegmentName(const char* what) {
    static int counter = 0;
    return "/corvane-test-" + std::to_string(getpid()) + "-" + what + "-" + std::to_string(++counter);
}

// Linux shows the segments as files below /dev/shm; the name brings its own slash.
mode_t SegmentMode(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(stat(("/dev/shm" + name).c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(SharedMemory, ASegmentIsPrivateExclusiveZeroFilledAndSharedByTwoMappings) {
    const std::string name = UniqueSegmentName("shared");
    // With the mask at 0, the 0600 checked below can come only from Create.
    const mode_t oldMask = umask(0);
    auto created = core::SharedMemory::Create(name, 19144);
    umask(oldMask);
    ASSERT_TRUE(created);
    EXPECT_EQ(SegmentMode(name), 0600u);
    EXPECT_FALSE(core::SharedMemory::Create(name, 100)) << "an existing segment is never reused";
    for (size_t i = 0; i < created->Size(); ++i) ASSERT_EQ(created->Data()[i], 0) << i;

    auto opened = core::SharedMemory::Open(name);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Size(), 19144u);
    // The last byte of 19144 shows that both mappings cover the whole size.
    created->Data()[19143] = 0x5A;
    EXPECT_EQ(opened->Data()[19143], 0x5A);

    EXPECT_TRUE(core::SharedMemory::Unlink(name));
    EXPECT_FALSE(core::SharedMemory::Open(name));
    EXPECT_EQ(opened->Data()[19143], 0x5A) << "mappings outlive the name";
}

TEST(SharedMemory, BadNamesAndLooseModesAreRefused) {
    // The explicit length of 4 keeps the NUL in the name; without it the test would pass "/a".
    for (const std::string& name : std::vector<std::string>{"", "/", "no-slash", "/a/b", std::string("/a\0b", 4), "/" + std::string(255, 'x')}) {
        EXPECT_FALSE(core::SharedMemory::Create(name, 16)) << name;
        EXPECT_FALSE(core::SharedMemory::Open(name)) << name;
    }
    const std::string name = UniqueSegmentName("loose");
    ASSERT_TRUE(core::SharedMemory::Create(name, 64));
    ASSERT_EQ(chmod(("/dev/shm" + name).c_str(), 0644), 0);
    EXPECT_FALSE(core::SharedMemory::Open(name)) << "a segment others may read is not trusted";
    core::SharedMemory::Unlink(name);
}

TEST(SharedMemory, TheSweepRemovesOnlySegmentsOfDeadCreators) {
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    // The child must be reaped first, because until then its process id still exists.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    // The test's own process id in the prefix keeps the sweep away from segments of other runs.
    // The creator's id follows the prefix.
    const std::string prefix = "corvane-sweep-" + std::to_string(getpid()) + "-";
    const std::string stale = "/" + prefix + std::to_string(dead) + "-1";
    const std::string live = "/" + prefix + std::to_string(getpid()) + "-1";
    ASSERT_TRUE(core::SharedMemory::Create(stale, 16));
    ASSERT_TRUE(core::SharedMemory::Create(live, 16));

    EXPECT_EQ(core::SweepStaleSharedMemory(prefix), 1);
    EXPECT_FALSE(core::SharedMemory::Open(stale));
    EXPECT_TRUE(core::SharedMemory::Open(live));
    core::SharedMemory::Unlink(live);
}

TEST(Futex, AChildWakesOnTheParentsWakeAndAWaitTimesOut) {
    const std::string name = UniqueSegmentName("futex");
    auto segment = core::SharedMemory::Create(name, 8);
    ASSERT_TRUE(segment);
    // The 8 bytes hold two words: the first carries the parent's value, the second the child's
    // sign that it is running.
    auto* word = reinterpret_cast<int32_t*>(segment->Data());
    auto* ready = word + 1;

    // The word is 0 as expected, so the call sleeps its 20 ms and returns false. Below, 7 does not
    // match and it returns true at once.
    EXPECT_FALSE(core::FutexWait(word, 0, 20)) << "nobody wakes it";
    EXPECT_TRUE(core::FutexWait(word, 7, 60000)) << "the word already differs";

    const pid_t child = fork();
    if (child == 0) {
        std::atomic_ref<int32_t>(*ready).store(1);
        core::FutexWake(ready);
        while (std::atomic_ref<int32_t>(*word).load() == 0) core::FutexWait(word, 0, 60000);
        _exit(std::atomic_ref<int32_t>(*word).load() == 42 ? 0 : 1);
    }
    while (std::atomic_ref<int32_t>(*ready).load() == 0) core::FutexWait(ready, 0, 60000);
    // The store must precede the wake, or the child could wake, still read 0 and sleep again.
    std::atomic_ref<int32_t>(*word).store(42);
    core::FutexWake(word);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    core::SharedMemory::Unlink(name);
}

}  // namespace
