/*
 * Drives the file association functions against real files in the test home and checks both the
 * resulting text and the reading functions' answers. External tools act as a second opinion:
 * desktop-file-validate judges the written entries, and update-mime-database compiles the MIME
 * package whose result is then parsed here. Tests share the data folders and the users' list on
 * disk, so the fixture clears these before each test. Tool runs share one output file and
 * therefore have to run one after another.
 */
#include "platform/gui/desktop_associations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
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
using testsupport::WriteFile;

// The status is the raw waitpid value, not an exit code, so it has to be decoded before use. It
// stays -1 when the tool could not be started.
struct RunResult {
    int status = -1;
    std::string output;
};

// Runs a tool to its end with its output captured in a file.
RunResult RunTool(const std::string& program, const std::vector<std::string>& arguments) {
    // Each run truncates and reuses this file, so the output is read into the result before
    // another run can start.
    const std::string outputPath = testsupport::HomeRoot() + "/tool-output.txt";
    // The word "sh" fills $0 and the output path is $1. After the shift, "$@" holds exactly the
    // program and its arguments, so blanks and quotes in them survive. With exec the tool takes
    // over the shell's process, and the status waited for is the tool's own.
    std::vector<std::string> argv{"/bin/sh", "-c", "out=\"$1\"; shift; exec \"$@\" >\"$out\" 2>&1",
                                  "sh", outputPath, program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunResult result;
    const pid_t pid = core::SpawnProcess("/bin/sh", argv);
    if (pid < 0) return result;
    // A signal can interrupt the wait without the child having ended, so EINTR tries again. Any
    // other error returns with empty output.
    while (waitpid(pid, &result.status, 0) < 0)
        if (errno != EINTR) return result;
    result.output = ReadFile(outputPath);
    return result;
}

using testsupport::ExitedCleanly;

// access follows symbolic links, so a dangling link counts as missing.
bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Gives each test a start without entries, MIME data or a users' list, so no test depends on what
// another one left behind.
class DesktopAssociationsTest : public ::testing::Test {
protected:
    // The folders are appended directly, which relies on DataDir() ending in a slash. The unlink
    // result is ignored because the list is often not there yet.
    void SetUp() override {
        testsupport::RemoveTree(core::DataDir() + "applications");
        testsupport::RemoveTree(core::DataDir() + "mime");
        unlink(gui::MimeAppsListPath().c_str());
    }
};

TEST_F(DesktopAssociationsTest, EveryEntryWrittenPassesTheValidatorAndReadsBackItsCommand) {
    const std::string folder = testsupport::HomeRoot() + "/odd programs";
    // The paths gather characters with a meaning in an Exec line or in the file format: quote,
    // dollar, backslash, percent, backtick, tab and blank, plus UTF-8 bytes. The extensions vary
    // too, with and without the dot and in upper case.
    const struct {
        const char* progId;
        std::string programPath;
        std::string iconText;
        const char* extension;
    } cases[] = {
        {"Tarvik.264", "/opt/corvane/CorvanePlayer", "/opt/corvane/CorvanePlayer,0", ".264"},
        {"Tarvik.h264", folder + "/a b\"c$d\\e/CorvanePlayer", "", ".H264"},
        {"Tarvik.grec", folder + "/100% `x` 'q'/Player", "/opt/icons/player.png", "grec"},
        {"Tarvik.avi", folder + "/caf\xC3\xA9\tx/Player", "", ".avi"},
        {"Tarvik.mp4", "/opt/p/Player", "", ".mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programPath);
        ASSERT_TRUE(gui::WriteDesktopEntry(c.progId, c.programPath, c.iconText, c.progId,
                                           c.extension));
        const std::string path = gui::DesktopEntryPath(c.progId);
        EXPECT_EQ(path, core::DataDir() + "applications/" + c.progId + ".desktop");

        const RunResult validation = RunTool("desktop-file-validate", {path});
        EXPECT_TRUE(ExitedCleanly(validation.status)) << validation.output << ReadFile(path);
        // The validator may print remarks and still exit with 0, so its text is searched as well.
        EXPECT_THAT(validation.output, ::testing::Not(::testing::HasSubstr("error")));

        // A round trip: whatever escaping the file needed must be undone on reading, giving the
        // same command that is built directly from the path.
        EXPECT_EQ(gui::ReadDesktopExec(c.progId), gui::BuildOpenCommand(c.programPath));
        const std::string text = ReadFile(path);
        EXPECT_THAT(text, ::testing::HasSubstr("MimeType=" +
                                               gui::MimeTypeForExtension(c.extension) + ";\n"));
        EXPECT_THAT(text, ::testing::HasSubstr("NoDisplay=true\n"));
        // Both sides are booleans, so an unwanted Icon line fails as much as a missing one. The
        // text ending in ",0" and the empty texts must produce none.
        EXPECT_EQ(text.find("Icon=") != std::string::npos, c.iconText == "/opt/icons/player.png")
            << "only an image file becomes the icon";
    }

    EXPECT_FALSE(gui::ReadDesktopExec("Tarvik.none"));
    EXPECT_TRUE(gui::RemoveDesktopEntry("Tarvik.264"));
    EXPECT_FALSE(FileExists(gui::DesktopEntryPath("Tarvik.264")));
    EXPECT_FALSE(gui::ReadDesktopExec("Tarvik.264"));
    // Removal is idempotent: an entry that does not exist counts as success.
    EXPECT_TRUE(gui::RemoveDesktopEntry("Tarvik.264")) << "already gone";
}

TEST_F(DesktopAssociationsTest, ProgIdsThatAreNoFileNamesAndUnknownExtensionsAreRefused) {
    // Empty and dot names or names with a slash would leave the applications folder or name no
    // file in it. The empty path is the refusal signal, and both writing functions must refuse
    // too.
    for (const char* progId : {"", ".", "..", "../escape", "a/b"}) {
        EXPECT_EQ(gui::DesktopEntryPath(progId), "") << progId;
        EXPECT_FALSE(gui::WriteDesktopEntry(progId, "/p", "", "d", ".264")) << progId;
        EXPECT_FALSE(gui::SetDefaultHandler(".264", progId)) << progId;
    }
    // The ProgId is acceptable here, so the refusal comes from the extension, which has no MIME
    // type.
    EXPECT_FALSE(gui::WriteDesktopEntry("Tarvik.xyz", "/p", "", "d", ".xyz"));
    EXPECT_FALSE(gui::SetDefaultHandler(".xyz", "Tarvik.xyz"));
    // This is where "../escape" would have landed: one level above the applications folder.
    EXPECT_FALSE(FileExists(core::DataDir() + "escape.desktop"));
}

TEST_F(DesktopAssociationsTest, OurPatternsMatchAnyLetterCaseAfterTheMimeDatabaseUpdate) {
    ASSERT_TRUE(gui::WriteMimePackage());
    // The tool compiles the package just written into globs2, so the package has to exist first.
    const RunResult update = RunTool("update-mime-database", {core::DataDir() + "mime"});
    ASSERT_TRUE(ExitedCleanly(update.status)) << update.output;

    // globs2 lines: weight:type:pattern[:flags[:...]]
    struct Glob {
        std::string type;
        std::string pattern;
        bool caseSensitive;
    };
    std::vector<Glob> globs;
    std::istringstream lines(ReadFile(core::DataDir() + "mime/globs2"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ':');) fields.push_back(field);
        if (fields.size() < 3) continue;
        // The flags field is optional. A pattern ignores letter case unless "cs" is among its
        // flags.
        const bool caseSensitive = fields.size() > 3 && fields[3].find("cs") != std::string::npos;
        globs.push_back({fields[1], fields[2], caseSensitive});
    }
    // Returns the type of the first matching line in file order, without looking at the weight, or
    // an empty string. Folding lets "X.H264" match "*.h264", while "*.264" cannot match it because
    // no dot stands before the digits.
    const auto typeOf = [&](const std::string& fileName) {
        for (const auto& glob : globs)
            if (fnmatch(glob.pattern.c_str(), fileName.c_str(),
                        glob.caseSensitive ? 0 : FNM_CASEFOLD) == 0)
                return glob.type;
        return std::string();
    };

    for (const auto& type : gui::OwnMimeTypes())
        for (const auto& pattern : type.globs) {
            SCOPED_TRACE(pattern);
            // Without this flag a pattern missing from the database would pass unnoticed, since
            // the inner check runs only on a match.
            bool listed = false;
            for (const auto& glob : globs)
                if (glob.type == type.type && glob.pattern == pattern) {
                    listed = true;
                    EXPECT_FALSE(glob.caseSensitive);
                }
            EXPECT_TRUE(listed);
        }
    EXPECT_EQ(typeOf("x.264"), "video/x-tarvik-264");
    EXPECT_EQ(typeOf("X.264"), "video/x-tarvik-264");
    EXPECT_EQ(typeOf("X.H264"), "video/x-tarvik-h264");
    EXPECT_EQ(typeOf("clip.Grec"), "video/x-tarvik-grec");
    for (const char* name : {"x.264", "X.H264", "clip.Grec", "a.KRV"}) {
        // Keeps the dot and the letter case, so "clip.Grec" gives ".Grec". The database and the
        // lookup function must then agree on the type.
        const std::string extension = std::string(name).substr(std::string(name).rfind('.'));
        EXPECT_EQ(typeOf(name), gui::MimeTypeForExtension(extension)) << name;
    }
}

TEST_F(DesktopAssociationsTest, EachExtensionHasItsOwnType) {
    EXPECT_EQ(gui::MimeTypeForExtension(".avi"), "video/x-msvideo");
    EXPECT_EQ(gui::MimeTypeForExtension("MP4"), "video/mp4");
    EXPECT_EQ(gui::MimeTypeForExtension(".H264"), gui::MimeTypeForExtension("h264"));
    EXPECT_EQ(gui::MimeTypeForExtension(".xyz"), "");
    EXPECT_EQ(gui::MimeTypeForExtension(""), "");
    // The dialog registers .264 and then .h264: the second must not take
    // the first one's default.
    std::vector<std::string> types;
    for (const char* extension : {".264", ".h264", ".grec", ".avi", ".mp4"})
        types.push_back(gui::MimeTypeForExtension(extension));
    // Sorting brings equal types next to each other, so finding no equal neighbours proves that
    // all five differ.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(std::adjacent_find(types.begin(), types.end()), types.end());
}

TEST_F(DesktopAssociationsTest, DefaultsChangeOnlyTheirOwnLineOfTheUsersList) {
    // Holds what a rewrite could damage: CRLF line ends, a comment, a line without an equals sign,
    // and sections before and after the one being edited.
    const std::string foreign =
        "# written by hand\r\n"
        "[Added Associations]\r\n"
        "video/mp4=vlc.desktop;\r\n"
        "\r\n"
        "[Default Applications]\r\n"
        "text/plain=gedit.desktop;\r\n"
        "video/x-tarvik-264=mpv.desktop;\r\n"
        "junk without equals\r\n"
        "\r\n"
        "[Removed Associations]\r\n"
        "image/png=bad.desktop;\r\n";
    WriteFile(gui::MimeAppsListPath(), foreign);
    // An unusual mode, so that a rewrite which creates a new file with default permissions would
    // show.
    chmod(gui::MimeAppsListPath().c_str(), 0640);
    EXPECT_EQ(gui::DefaultHandler(".264"), "mpv.desktop");
    EXPECT_FALSE(gui::DefaultHandler(".grec"));

    // An existing line gets our entry in front and keeps the old one as fallback: "mpv.desktop;"
    // becomes "Tarvik.264.desktop;mpv.desktop;". A type without a line gets a new one at the end
    // of the section, before the blank line, with the file's CRLF ending.
    ASSERT_TRUE(gui::SetDefaultHandler(".264", "Tarvik.264"));
    ASSERT_TRUE(gui::SetDefaultHandler(".GREC", "Tarvik.grec"));
    EXPECT_EQ(gui::DefaultHandler(".264"), "Tarvik.264.desktop");
    EXPECT_EQ(gui::DefaultHandler("grec"), "Tarvik.grec.desktop");
    EXPECT_EQ(ReadFile(gui::MimeAppsListPath()),
              "# written by hand\r\n"
              "[Added Associations]\r\n"
              "video/mp4=vlc.desktop;\r\n"
              "\r\n"
              "[Default Applications]\r\n"
              "text/plain=gedit.desktop;\r\n"
              "video/x-tarvik-264=Tarvik.264.desktop;mpv.desktop;\r\n"
              "junk without equals\r\n"
              "video/x-tarvik-grec=Tarvik.grec.desktop;\r\n"
              "\r\n"
              "[Removed Associations]\r\n"
              "image/png=bad.desktop;\r\n");
    struct stat st {};
    ASSERT_EQ(stat(gui::MimeAppsListPath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions to compare.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the rewrite keeps the file's mode";

    // Removing needs our entry to be the default; the fallback comes back.
    EXPECT_TRUE(gui::RemoveDefaultHandler(".264", "Tarvik.grec"));
    // Naming a ProgId that is not the default reports success but changes nothing.
    EXPECT_EQ(gui::DefaultHandler(".264"), "Tarvik.264.desktop");
    EXPECT_TRUE(gui::RemoveDefaultHandler(".264", "Tarvik.264"));
    EXPECT_TRUE(gui::RemoveDefaultHandler(".grec", "Tarvik.grec"));
    EXPECT_EQ(gui::DefaultHandler(".264"), "mpv.desktop");
    EXPECT_FALSE(gui::DefaultHandler(".grec"));
    // Byte for byte the starting text: the fallback is alone on its line again, and the .grec line
    // is gone entirely rather than left empty.
    EXPECT_EQ(ReadFile(gui::MimeAppsListPath()), foreign);
}

TEST_F(DesktopAssociationsTest, TheUsersListIsCreatedWhenMissing) {
    EXPECT_FALSE(gui::DefaultHandler(".avi"));
    // With no list there is nothing to remove, which is a success and must not create the file.
    EXPECT_TRUE(gui::RemoveDefaultHandler(".avi", "Tarvik.avi"));
    EXPECT_FALSE(FileExists(gui::MimeAppsListPath()));
    ASSERT_TRUE(gui::SetDefaultHandler(".avi", "Tarvik.avi"));
    EXPECT_EQ(ReadFile(gui::MimeAppsListPath()),
              "[Default Applications]\nvideo/x-msvideo=Tarvik.avi.desktop;\n");
    EXPECT_EQ(gui::MimeAppsListPath(), std::string(getenv("XDG_CONFIG_HOME")) + "/mimeapps.list");
}

// A FIFO in place of the users' list or of a desktop entry is refused at
// once: nothing is read from it, and the list is not rewritten over it.
TEST_F(DesktopAssociationsTest, AFifoInPlaceOfTheListOrAnEntryIsRefusedWithoutWaiting) {
    // Writing a real entry first creates the applications folder, which mkfifo needs. The entry is
    // then swapped for the FIFO.
    ASSERT_TRUE(gui::WriteDesktopEntry("Tarvik.avi", "/opt/player/CorvanePlayer", "", "Recording", ".avi"));
    const std::string entry = std::string(getenv("XDG_DATA_HOME")) + "/applications/Tarvik.avi.desktop";
    ASSERT_EQ(unlink(entry.c_str()), 0);
    ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so a regression here
    // would hang the test instead of failing an expectation.
    EXPECT_FALSE(gui::ReadDesktopExec("Tarvik.avi"));
    ASSERT_EQ(mkfifo(gui::MimeAppsListPath().c_str(), 0600), 0);
    EXPECT_FALSE(gui::DefaultHandler(".avi"));
    EXPECT_FALSE(gui::SetDefaultHandler(".avi", "Tarvik.avi"));
    struct stat status {};
    ASSERT_EQ(stat(gui::MimeAppsListPath().c_str(), &status), 0);
    // A rewrite that renames a new file into place would have turned the FIFO into a regular file.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(DesktopAssociationsTest, TheChangeNoticeRebuildsTheUsersCaches) {
    // The package and the entry are the inputs of the two caches, so both must be on disk before
    // the notice is sent.
    ASSERT_TRUE(gui::WriteMimePackage());
    ASSERT_TRUE(gui::WriteDesktopEntry("Tarvik.264", "/opt/p/Player", "", "Tarvik.264", ".264"));
    gui::NotifyAssociationsChanged();

    // The tools run on their own; the deadline only bounds a failure.
    const std::string mimeCache = core::DataDir() + "mime/globs2";
    const std::string desktopCache = core::DataDir() + "applications/mimeinfo.cache";
    QDeadlineTimer deadline(120'000);
    // Polls every 20 ms until the MIME cache exists and the desktop cache names our entry. After
    // 120 seconds the loop simply ends, and the expectations below report what is missing.
    while (!(FileExists(mimeCache) && ReadFile(desktopCache).find("Tarvik.264.desktop") !=
                                          std::string::npos) &&
           !deadline.hasExpired())
        QThread::msleep(20);
    // The searched text starts at the type, so the weight in front of it does not matter.
    EXPECT_THAT(ReadFile(mimeCache), ::testing::HasSubstr("video/x-tarvik-264:*.264"));
    EXPECT_THAT(ReadFile(desktopCache),
                ::testing::HasSubstr("video/x-tarvik-264=Tarvik.264.desktop;"));
}

}  // namespace
