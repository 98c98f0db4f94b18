/*
 * Checks the shared table of recording families from two sides. The first test walks four of its
 * number columns through member pointers and then looks at the extensions; the second compares
 * what ExtensionsListedIn makes of three of those columns with fixed lists. Adding or moving a
 * family therefore means renumbering the columns and updating the lists together.
 */
#include "media_source/recording_families.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// Each place numbers its families 1..n: a tie or a gap would leave its
// order to the sort, and a family listed without an extension would show
// an empty entry.
TEST(RecordingFamiliesTest, EveryPlaceNumbersItsFamiliesWithoutTiesOrGaps) {
    for (int RecordingFamily::*place : {&RecordingFamily::rank, &RecordingFamily::openFilter,
                                        &RecordingFamily::associatedByPrompt,
                                        &RecordingFamily::offeredForAssociation}) {
        std::vector<int> positions;
        for (const RecordingFamily& family : kRecordingFamilies) {
            // Zero means the family is not listed in this place, so it takes no number.
            if (family.*place == 0) continue;
            positions.push_back(family.*place);
            if (place == &RecordingFamily::rank) {
                EXPECT_FALSE(family.module.empty());
                EXPECT_NE(family.log, nullptr) << family.module;
            } else {
                EXPECT_FALSE(family.extension.empty()) << family.module;
            }
        }
        std::sort(positions.begin(), positions.end());
        // Once sorted, entry i must be i + 1: 1, 2, 2 fails at the third entry and 1, 3 at the
        // second.
        for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(positions[i], static_cast<int>(i) + 1);
    }
    std::set<std::string_view> extensions;
    for (const RecordingFamily& family : kRecordingFamilies) {
        if (family.extension.empty()) continue;
        // insert reports false in `second` for an extension already seen, so no two families may
        // share one.
        EXPECT_TRUE(extensions.insert(family.extension).second) << family.extension;
        EXPECT_EQ(family.extension.front(), '.');
        EXPECT_FALSE(family.mimeType.empty()) << family.extension;
    }
}

TEST(RecordingFamiliesTest, EachPlaceListsItsExtensionsInItsOwnOrder) {
    const struct {
        const char* place;
        int RecordingFamily::*column;
        std::vector<std::string_view> expected;
    } cases[] = {
        {"open filter", &RecordingFamily::openFilter, {".avi", ".264", ".h264", ".grec"}},
        {"association prompt", &RecordingFamily::associatedByPrompt, {".264", ".avi", ".grec", ".h264"}},
        {"association dialog", &RecordingFamily::offeredForAssociation, {".avi", ".264", ".grec", ".h264", ".mp4"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtensionsListedIn(c.column), c.expected) << c.place;
}

}  // namespace
