// File associations of the settings store in the test's own XDG home.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "platform/gui/desktop_associations.h"
#include "tests/app/app_test_home.h"

namespace {

using apptest::Exists;

// The exit status and output of desktop-file-validate on the file.
std::pair<int, std::string> Validate(const std::string& path) {
    // The quotes keep a path with blanks in one piece, so the path itself must hold no single
    // quote. Error output is merged in because popen reads standard output only.
    const std::string command = "desktop-file-validate '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot start desktop-file-validate"};
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose returns a wait status, not an exit code. A validator ended by a signal gives -1,
    // which no caller takes for success.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Adds nothing to AppTest but its own suite name, which becomes part of each test's folder.
class AssociationsTest : public apptest::AppTest {};

TEST_F(AssociationsTest, OnMakesOurEntryTheDefaultAndOffRemovesIt) {
    CSetting& setting = LoadSettings();
    const QString h264 = QStringLiteral(".264");
    EXPECT_FALSE(setting.IsFileAssociated(h264));

    setting.SetFileAssociation(h264, true);
    EXPECT_TRUE(setting.IsFileAssociated(h264));
    const std::string entry = gui::DesktopEntryPath("Tarvik.264");
    ASSERT_TRUE(Exists(entry));
    const auto [status, output] = Validate(entry);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(gui::DefaultHandler(".264"), "Tarvik.264.desktop");

    setting.SetFileAssociation(h264, false);
    EXPECT_FALSE(setting.IsFileAssociated(h264));
    EXPECT_FALSE(Exists(entry));
    // The default goes together with the entry, so the list does not name a desktop file that no
    // longer exists.
    EXPECT_FALSE(gui::DefaultHandler(".264"));
    // Our MIME types stay for other programs.
    EXPECT_TRUE(Exists(gui::MimePackagePath()));
}

TEST_F(AssociationsTest, OffLeavesAForeignDefaultAlone) {
    CSetting& setting = LoadSettings();
    setting.SetFileAssociation(QStringLiteral(".grec"), true);
    ASSERT_TRUE(gui::SetDefaultHandler(".grec", "other-player"));
    // Our entry still exists here; what counts as associated is the default handler, not the
    // presence of the entry.
    EXPECT_FALSE(setting.IsFileAssociated(QStringLiteral(".grec")));

    // Switching off acts only while we are the default, so both the other program's default and
    // our own entry stay as they are.
    setting.SetFileAssociation(QStringLiteral(".grec"), false);
    EXPECT_EQ(gui::DefaultHandler(".grec"), "other-player.desktop");
    EXPECT_TRUE(Exists(gui::DesktopEntryPath("Tarvik.grec")));
}

TEST_F(AssociationsTest, LoadMakesOursTheAviDefaultAndDropsTheOldEntry) {
    const std::string old = gui::DesktopEntryPath("TarvikPlayer.avi");
    // No settings have been loaded and nothing has been written to this home, so the entry's
    // folder is made first.
    ASSERT_TRUE(core::MakeFolders(old.substr(0, old.rfind('/')), 0700));
    apptest::WriteFile(old, "[Desktop Entry]\nType=Application\nName=Old\nExec=old %f\n");
    ASSERT_TRUE(gui::SetDefaultHandler(".avi", "TarvikPlayer.avi"));

    // Loading does the takeover, so the old entry and the default naming it must be in place
    // before this call.
    CSetting& setting = LoadSettings();
    EXPECT_FALSE(Exists(old));
    EXPECT_EQ(gui::DefaultHandler(".avi"), "Tarvik.avi.desktop");
    EXPECT_TRUE(setting.IsFileAssociated(QStringLiteral(".avi")));
    const auto [status, output] = Validate(gui::DesktopEntryPath("Tarvik.avi"));
    EXPECT_EQ(status, 0) << output;
}

}  // namespace
