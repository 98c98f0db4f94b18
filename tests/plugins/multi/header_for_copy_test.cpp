// The header block a converted .264 is written with: the source's, without
// its key section and its start time, every other part as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plugins/multi/recorder_header.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

// Builds a source block for each combination of sections, strips it and parses both blocks, so
// size and content are checked separately.
TEST(HeaderForCopyTest, DropsTheKeySectionAndTheStartAndKeepsTheRest) {
    struct Case {
        const char* what;
        bool names;
        bool key;
        bool spare;
        // Length to which the source block is cut; without a value it stays whole.
        std::optional<size_t> cutAt;
        size_t expectedSize;
    };
    constexpr size_t kAt = kRecorderHeaderSectionsAt;
    // The sections start at kAt: 180 bytes of names, then the key, then 32 spare bytes. Dropping
    // the key from a full block leaves kAt + 180 + 32. The cut at kAt + 180 + 30 falls 30 bytes
    // into the key section, so only the names survive after kAt.
    const Case cases[] = {
        {"names, key and spare", true, true, true, std::nullopt, kAt + 180 + 32},
        {"key alone", false, true, false, std::nullopt, kAt},
        {"no key", true, false, true, std::nullopt, kAt + 180 + 32},
        {"a key section cut short ends the block", true, true, false, kAt + 180 + 30, kAt + 180},
        {"texts only", false, false, false, std::size_t{kRecorderHeaderTextsEnd}, kRecorderHeaderTextsEnd},
        {"shorter than the start", false, false, false, std::size_t{5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        multifixture::RecorderHeaderSpec spec;
        // Each source is given a start, so that its absence from the copy is the work of the
        // copying.
        spec.start = testsupport::MakeSystemTime(2016, 3, 5, 10, 15, 0);
        if (c.names) spec.inputNames = std::vector<std::string>{"DOOR", "BRAKE"};
        if (c.key) spec.key = "secret";
        spec.spareSection = c.spare;
        spec.cutAt = c.cutAt;
        const std::vector<uint8_t> source = multifixture::BuildRecorderHeader(spec);
        const std::vector<uint8_t> copy = RecorderHeaderForCopy(source.data(), source.size());
        ASSERT_EQ(copy.size(), c.expectedSize);
        // A block that ends before the device texts do comes back unchanged; for the 5 byte case
        // there is nothing to parse.
        if (copy.size() < kRecorderHeaderTextsEnd) {
            EXPECT_EQ(copy, source) << "too short to hold a start";
            continue;
        }
        const RecorderHeader before = ParseRecorderHeader(source.data(), source.size(), DeviceTextLayout::A);
        const RecorderHeader after = ParseRecorderHeader(copy.data(), copy.size(), DeviceTextLayout::A);
        EXPECT_TRUE(before.hasStartTime);
        EXPECT_FALSE(after.hasStartTime);
        EXPECT_FALSE(after.hasKeyBlock);
        // Compares the whole structure, so bytes behind the end of each text must agree too.
        EXPECT_EQ(std::memcmp(&after.terminal, &before.terminal, sizeof after.terminal), 0);
        EXPECT_EQ(after.hasInputNames, before.hasInputNames);
        EXPECT_EQ(std::memcmp(&after.ioNames, &before.ioNames, sizeof after.ioNames), 0);
        // A block that stops before the sections reports length 0, otherwise the whole block
        // counts: kAt when the key was the only section.
        EXPECT_EQ(after.videoHeadLength, copy.size() < kAt ? 0 : copy.size());
        // The spare section follows the names in the copy as in the source.
        if (c.spare && !c.cutAt) {
            // Compared from the end, because removing the key section moves the spare bytes
            // forward.
            EXPECT_TRUE(std::equal(copy.end() - 32, copy.end(), source.end() - 32));
        }
    }
}

}  // namespace
}  // namespace multitest
