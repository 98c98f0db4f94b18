// The desktop layer sits below the recording families' table and keeps its
// own list of MIME types; the two must name the same types.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/desktop_associations.h"
#include "media_source/recording_families.h"

namespace {

TEST(RecordingFamilyTypesTest, TheDesktopLayerKnowsTheTypeOfEveryFamily) {
    for (const RecordingFamily& family : kRecordingFamilies) {
        if (family.extension.empty()) continue;
        EXPECT_EQ(gui::MimeTypeForExtension(family.extension), family.mimeType) << family.extension;
    }
    for (const core::MimeTypeDeclaration& own : gui::OwnMimeTypes()) {
        bool named = false;
        for (const RecordingFamily& family : kRecordingFamilies)
            named = named || (family.mimeType == own.type && own.globs == std::vector<std::string>{"*" + std::string(family.extension)});
        EXPECT_TRUE(named) << own.type;
    }
}

}  // namespace
