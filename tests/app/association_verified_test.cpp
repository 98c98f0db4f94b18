// The verifying association writers in the test's own XDG folders.
#include <gtest/gtest.h>

#include <string>

#include "app/association_verified.h"
#include "app/x_module_info.h"
#include "platform/gui/desktop_associations.h"
#include "tests/support/test_files.h"

namespace {

std::string ProgramPath() { return xModuleInfo().GetFilePathA(); }
// Without a '/' in the path rfind gives npos, and npos + 1 wraps to 0, so the whole path is the
// name.
std::string ProgramName() { return ProgramPath().substr(ProgramPath().rfind('/') + 1); }

class AssociationVerifiedTest : public ::testing::Test {
protected:
    // The tests of this suite share one set of XDG folders, so the entry and the defaults left by
    // an earlier test are cleared first.
    void SetUp() override {
        gui::RemoveDesktopEntry("Tarvik.avi");
        testsupport::WriteFile(gui::MimeAppsListPath(), "");
    }
};

TEST_F(AssociationVerifiedTest, WritesWhatIsMissing) {
    RegisterAviProgIdVerified();
    EXPECT_EQ(gui::ReadDesktopExec("Tarvik.avi"), gui::BuildOpenCommand(ProgramPath()));
    RegisterExtensionVerified(".avi");
    EXPECT_EQ(gui::DefaultHandler(".avi"), "Tarvik.avi.desktop");
}

TEST_F(AssociationVerifiedTest, LeavesAnEntryOpeningTheSameProgramElsewhere) {
    // The same file name in another folder counts as the same program. The blank in the folder
    // name means that cutting the command at the first blank would find the wrong name.
    const std::string elsewhere = "/opt/older copy/" + ProgramName();
    ASSERT_TRUE(gui::WriteDesktopEntry("Tarvik.avi", elsewhere, "", "older", ".avi"));
    const std::string entry = testsupport::ReadFile(gui::DesktopEntryPath("Tarvik.avi"));
    RegisterAviProgIdVerified();
    // The whole file is compared, so a rewrite that changed just the name "older" would show too.
    EXPECT_EQ(testsupport::ReadFile(gui::DesktopEntryPath("Tarvik.avi")), entry);

    // Another program's entry is replaced.
    ASSERT_TRUE(gui::WriteDesktopEntry("Tarvik.avi", "/opt/other/player", "", "other", ".avi"));
    RegisterAviProgIdVerified();
    EXPECT_EQ(gui::ReadDesktopExec("Tarvik.avi"), gui::BuildOpenCommand(ProgramPath()));
}

TEST_F(AssociationVerifiedTest, LeavesADefaultThatAlreadyNamesTheProgId) {
    ASSERT_TRUE(gui::SetDefaultHandler(".avi", "Tarvik.avi"));
    ASSERT_TRUE(gui::SetDefaultHandler(".mp4", "mpv"));
    const std::string list = testsupport::ReadFile(gui::MimeAppsListPath());
    // The upper-case extension has to match the .avi default already set; otherwise the list would
    // change.
    RegisterExtensionVerified(".AVI");
    EXPECT_EQ(testsupport::ReadFile(gui::MimeAppsListPath()), list);

    ASSERT_TRUE(gui::SetDefaultHandler(".avi", "vlc"));
    RegisterExtensionVerified(".avi");
    EXPECT_EQ(gui::DefaultHandler(".avi"), "Tarvik.avi.desktop");
    // Replacing the .avi default must keep the other lines of the list.
    EXPECT_EQ(gui::DefaultHandler(".mp4"), "mpv.desktop");
}

}  // namespace
