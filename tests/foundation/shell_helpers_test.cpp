/*
 * Checks the shell helpers from the outside, through what they leave on disk, in a child process
 * or in their out parameters. The registration tests write real desktop entries and MIME files
 * below the test home and ask IsFileTypeRegistered about them, so each one needs the clean-up of
 * SetUp first. The remaining tests start child processes, parse a mount table given as text, and
 * read the version, drives and host name of the running program and machine.
 */
#include "foundation/shell_helpers.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cwchar>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane_version.h"
#include "platform/core/codec.h"
#include "platform/core/folders.h"
#include "platform/gui/desktop_associations.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"
#include "tests/support/wait_until.h"

namespace {

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WaitUntil;

using testsupport::Narrow;
using testsupport::Wide;

// The state under test is files on disk, not members, so a test that skipped SetUp would see the
// registrations of the one before it.
class FileTypeRegistrationTest : public ::testing::Test {
protected:
    // The desktop's cache tools are the association layer's business; left
    // running in the background they would race the next test's clean-up.
    static void SetUpTestSuite() {
        // PATH is pointed at a folder for this suite, so that tools looked up by name are not
        // found there. The optional delays the override until the suite starts.
        noTools_.emplace("PATH", (testsupport::HomeRoot() + "/no-tools").c_str());
    }
    // A static object would otherwise live until the program ends and keep the changed PATH for
    // later suites.
    static void TearDownTestSuite() { noTools_.reset(); }

    // Also called by hand from a test that needs several clean starts. The results are ignored, as
    // the files may not exist yet.
    void SetUp() override {
        testsupport::RemoveTree(core::DataDir() + "applications");
        testsupport::RemoveTree(core::DataDir() + "mime");
        unlink(gui::MimeAppsListPath().c_str());
    }

    // Only the program path varies between calls; extension, identifier and description stay
    // fixed, so a repeated call registers the same type anew.
    static void Register(const std::wstring& programPath) {
        RegisterFileAssociation(kExtension, programPath, kProgId, programPath + L",0",
                                L"Vehicle recorder video");
    }

    static constexpr const wchar_t* kExtension = L".264";
    static constexpr const wchar_t* kProgId = L"Tarvik.264";
    static constexpr const wchar_t* kProgram = L"/opt/Corvane/CorvanePlayer";
    static inline std::optional<testsupport::ScopedEnv> noTools_;
};

TEST_F(FileTypeRegistrationTest, ARegisteredTypeIsFoundWhateverTheLetterCaseOfTheProgramPath) {
    // Proves the clean start, so the positive answers below can come only from Register.
    EXPECT_FALSE(IsFileTypeRegistered(kExtension, kProgId, kProgram));

    Register(kProgram);

    EXPECT_TRUE(IsFileTypeRegistered(kExtension, kProgId, kProgram));
    // Folder names and file name both differ in case here, so the whole path is compared without
    // regard to case.
    EXPECT_TRUE(IsFileTypeRegistered(L".264", kProgId, L"/OPT/corvane/corvaneplayer"));
    // This and the next two checks change one argument each: program, identifier, extension. Every
    // one of them must take part in the match.
    EXPECT_FALSE(IsFileTypeRegistered(kExtension, kProgId, L"/opt/Other/CorvanePlayer"));
    EXPECT_FALSE(IsFileTypeRegistered(kExtension, L"Tarvik.h264", kProgram));
    EXPECT_FALSE(IsFileTypeRegistered(L".h264", kProgId, kProgram));
    EXPECT_TRUE(Exists(gui::MimePackagePath()));
}

// The program path passes two escaping levels on its way into the entry;
// getting either wrong breaks the comparison.
TEST_F(FileTypeRegistrationTest, ProgramPathsWithShellAndEscapeCharactersRoundTrip) {
    // The rows cover a blank and a quote, shell expansion signs, a backslash with a percent sign,
    // and text outside ASCII. In the third literal the doubled backslash stands for one character.
    const std::wstring paths[] = {
        L"/opt/my player/a\"b/Corvane",
        L"/opt/$HOME/`id`/Corvane",
        L"/opt/back\\slash/100%/Corvane",
        L"/opt/\u00fcber/\u64ad\u653e/Corvane",
    };
    for (const std::wstring& path : paths) {
        // There is no clean-up between rows, so each call must also supersede the program of the
        // row before.
        Register(path);
        EXPECT_TRUE(IsFileTypeRegistered(kExtension, kProgId, path)) << Narrow(path);
    }
    EXPECT_FALSE(IsFileTypeRegistered(kExtension, kProgId, L"/opt/back\\\\slash/100%/Corvane"));
}

TEST_F(FileTypeRegistrationTest, AnyMissingOrForeignPartMeansNotRegistered) {
    const std::string extension = Narrow(kExtension);
    const std::string progId = Narrow(kProgId);
    // A plain function pointer takes only lambdas without captures, hence the two strings passed
    // as arguments.
    struct Case {
        const char* what;
        void (*breakIt)(const std::string& extension, const std::string& progId);
    };
    const Case cases[] = {
        {"no default",
         [](const std::string& ext, const std::string& id) {
             gui::RemoveDefaultHandler(ext, id);
         }},
        {"a foreign default",
         [](const std::string& ext, const std::string&) {
             gui::SetDefaultHandler(ext, "org.example.Viewer");
         }},
        {"the entry removed",
         [](const std::string&, const std::string& id) { gui::RemoveDesktopEntry(id); }},
        {"another command",
         [](const std::string& ext, const std::string& id) {
             // The default still names this identifier, but the entry behind it now starts another
             // program.
             gui::WriteDesktopEntry(id, "/usr/bin/other", "", "Other", ext);
         }},
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per row; without this call the damage of one
        // row would reach the next.
        SetUp();
        Register(kProgram);
        // Must hold before the damage is done, or the negative check below would prove nothing.
        ASSERT_TRUE(IsFileTypeRegistered(kExtension, kProgId, kProgram)) << c.what;
        c.breakIt(extension, progId);
        EXPECT_FALSE(IsFileTypeRegistered(kExtension, kProgId, kProgram)) << c.what;
    }
}

TEST(RunCommandLineTest, ArgumentsReachTheChildVerbatimAndNoShellRunsThem) {
    const std::string home = testsupport::HomeRoot();
    const std::string injected = home + "/x";
    const std::string output = home + "/received.txt";
    // If a shell parsed this text, either touch would create the injected file, and the double
    // blanks and quotes would be lost. In the child's argument list "sh" fills $0, which makes
    // this text $1 and the output path $2.
    const std::string argument =
        "two  blanks \"double\" 'single'; echo no $(touch " + injected + ") `touch " +
        injected + "` \\ \u00fc";
    // The child is a shell only to write its argument $1 to the file $2;
    // it never evaluates the text.
    RunCommandLine(L"/bin/sh", {L"-c", L"printf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"",
                                L"sh", Wide(argument), Wide(output)});

    // The test polls for the child's result. The child writes a .part file and renames it, so once
    // the final name exists the content is complete.
    ASSERT_TRUE(WaitUntil([&] { return Exists(output); }));
    EXPECT_EQ(ReadFile(output), argument);
    EXPECT_FALSE(Exists(injected));
}

// There is nothing to assert: the test passes when both calls, with an empty and a missing
// program, return normally.
TEST(RunCommandLineTest, AProgramThatCannotStartIsIgnored) {
    RunCommandLine(L"", {L"ignored"});
    RunCommandLine(Wide(testsupport::HomeRoot() + "/missing"), {});
}

TEST(ListLocalDrivesTest, TakesBlockDeviceMountPointsInTableOrder) {
    // The first field decides, so tmpfs is dropped although its mount point lies below /dev. Lines
    // without a mount point are dropped too, including sdg1, where two blanks in a row leave the
    // second field empty. The last line has no line end and must still count.
    const std::string table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "tmpfs /dev/shm tmpfs rw 0 0\n"
        "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
        "overlay /var/lib/overlay overlay rw 0 0\n"
        "/dev/mapper/home /home ext4 rw 0 0\n"
        "/dev/sdc1 /mnt/back\\134slash\\011tab ext4 rw 0 0\n"
        "/dev/sdd1 /mnt/cut\\04\n"
        "/dev/sde1 /mnt/\xc3\xbc\xe6\x92\xad ext4 rw 0 0\n"
        "junk\n"
        "/dev/sdf1\n"
        "/dev/sdg1  ext4 rw 0 0\n"
        "\n"
        "/dev/sdh1 /mnt/last ext4 rw 0 0";
    // Octal escapes are decoded: \040 is a blank, \134 a backslash, \011 a tab. The sdd1 escape
    // has only two digits, so it stays as written.
    const std::vector<std::wstring> expected{
        L"/", L"/media/usb stick", L"/home", L"/mnt/back\\slash\ttab",
        L"/mnt/cut\\04", L"/mnt/\u00fc\u64ad", L"/mnt/last",
    };
    EXPECT_EQ(MountPointsOfBlockDevices(table), expected);
    EXPECT_TRUE(MountPointsOfBlockDevices("").empty());
}

TEST(ListLocalDrivesTest, EveryDriveOfThisSystemExists) {
    // The drives depend on the machine, so only their existence is checked; an empty list passes.
    for (const std::wstring& drive : ListLocalDrives()) EXPECT_TRUE(Exists(Narrow(drive)));
}

TEST(GetProgramFileVersionWTest, CopiesOnlyWhenTheLengthWithTerminatorIsBelowTheCapacity) {
    const std::wstring version = Wide(CORVANE_VERSION_TEXT);
    // The length parameter goes in as the capacity and comes back as this count, terminator
    // included.
    const UINT needed = static_cast<UINT>(version.size() + 1);
    wchar_t buffer[64];
    std::wmemset(buffer, L'#', 64);
    // The last check reads buffer[needed], and the successful call claims needed + 1 characters;
    // both must lie within the array.
    ASSERT_LT(needed + 1, 64u);

    // A capacity of exactly needed is refused as well, although the text would fit. For a version
    // of 7 characters needed is 8, and 9 is the first capacity accepted.
    for (const UINT capacity : {0u, needed - 1, needed}) {
        UINT length = capacity;
        EXPECT_EQ(GetProgramFileVersionW(buffer, length), 0) << capacity;
        EXPECT_EQ(length, needed) << capacity;
        EXPECT_EQ(buffer[0], L'#') << capacity;
    }

    UINT length = needed + 1;
    EXPECT_EQ(GetProgramFileVersionW(buffer, length), 1);
    EXPECT_EQ(length, needed);
    EXPECT_EQ(std::wstring(buffer), version);
    // The first element behind the terminator still holds the filler, so the copy did not run past
    // it.
    EXPECT_EQ(buffer[needed], L'#');
}

// CI may not resolve its own name: either result holds, the name is checked.
TEST(GetHostAddressesTest, GivesTheHostNameAndItsAddressesOnceEach) {
    char name[256] = {};
    // The size is passed one short, so the zeroed last byte ends the name even if it is cut off.
    ASSERT_EQ(gethostname(name, sizeof(name) - 1), 0);
    std::wstring hostName;
    // The entry already present shows that addresses are appended and the list is not cleared.
    std::vector<std::wstring> addresses{L"kept"};

    testing::internal::CaptureStdout();
    const int result = GetHostAddresses(hostName, addresses);
    // Flushing while the capture is active puts buffered text into the captured output.
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(hostName, Wide(name));
    const std::string nameLine = std::string("Host name is: ") + name + "\n";
    ASSERT_EQ(addresses.front(), L"kept");
    if (result == 0) {
        EXPECT_EQ(printed, nameLine);
        EXPECT_GT(addresses.size(), 1u);
        std::set<std::wstring> seen;
        // Starts at 1 to pass over "kept", which is no address.
        for (size_t i = 1; i < addresses.size(); ++i) {
            in_addr parsed{};
            EXPECT_EQ(inet_pton(AF_INET, Narrow(addresses[i]).c_str(), &parsed), 1);
            // insert reports false for a value already in the set, which is how a repeated address
            // shows up.
            EXPECT_TRUE(seen.insert(addresses[i]).second) << Narrow(addresses[i]);
        }
    } else {
        EXPECT_EQ(result, 1);
        // The failure text follows the name line and has no line end of its own.
        EXPECT_EQ(printed, nameLine + "Yow! Bad host lookup.");
        EXPECT_EQ(addresses.size(), 1u);
    }
}

}  // namespace
