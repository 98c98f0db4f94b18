// The process helpers on real processes: renamed copies of /bin/sleep and
// small scripts in the private test home, and real lock holders.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/helpers/process_helpers.h"
#include "platform/core/folders.h"
#include "platform/core/process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"
#include "tests/support/wait_until.h"

namespace {

using testsupport::CopySleep;
using testsupport::IsReaped;
using testsupport::RandomSuffix;
using testsupport::ReadFile;
using testsupport::WaitUntil;

namespace fs = std::filesystem;

// The cast to unsigned char in the lambda matters: std::toupper is undefined for negative values,
// which a plain char holds for bytes of 0x80 and up.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The returned path ends in a slash, so callers append a file name directly. An existing folder is
// no error to create_directories, which lets two tests share "bin".
std::string MakeFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    fs::create_directories(folder);
    return folder;
}

void WriteScript(const std::string& path, const std::string& body) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script is made executable and started.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// Starts a copy of /bin/sleep through StartProcessA and finds its id.
DWORD StartSleeper(const std::string& path) {
    // EXPECT is used because gtest's ASSERT macros need a void function. On failure the id stays
    // 0, which the callers test with ASSERT_NE before they go on.
    EXPECT_TRUE(StartProcessA(path.c_str(), "sleeper 600"));
    DWORD pid = 0;
    // The lookup goes by file name alone, so each caller needs a name no other running process
    // has. It also follows without a wait: the child must be visible under its new name once
    // StartProcessA returns.
    EXPECT_TRUE(FindProcessByExeName(fs::path(path).filename().c_str(), &pid));
    return pid;
}

TEST(ProcessHelpers, FindTimeAndKillByPathARenamedSleeper) {
    const std::string name = "sleeper-" + RandomSuffix();
    const std::string path = MakeFolder("bin") + name;
    CopySleep(path);
    const DWORD pid = StartSleeper(path);
    ASSERT_NE(pid, 0u);

    DWORD found = 0;
    // The upper-case name must find the same id, so the lookup ignores case.
    EXPECT_TRUE(FindProcessByExeName(Upper(name).c_str(), &found));
    EXPECT_EQ(found, pid);

    char out[MAX_PATH] = {};
    EXPECT_EQ(GetProcessPathA(pid, out), 1);
    EXPECT_EQ(out, path);

    SYSTEMTIME record;
    // Fields that GetProcessUptime leaves alone keep this pattern: a two-byte field reads 0xABAB,
    // or 43947. That is also far above the limits 24 and 60, so the range checks below prove that
    // hour, minute and second were written.
    std::memset(&record, 0xAB, sizeof(record));
    ASSERT_EQ(GetProcessUptime(pid, &record), 1);
    EXPECT_LT(record.wHour, 24);
    EXPECT_LT(record.wMinute, 60);
    EXPECT_LT(record.wSecond, 60);
    EXPECT_EQ(record.wYear, 0xABAB);
    EXPECT_EQ(record.wMonth, 0xABAB);
    EXPECT_EQ(record.wDayOfWeek, 0xABAB);
    EXPECT_EQ(record.wMilliseconds, 0xABAB);

    EXPECT_TRUE(KillProcessByPath(Upper(path).c_str()));
    // The child went to the background reaper, which must collect it.
    EXPECT_TRUE(WaitUntil([pid] { return IsReaped(pid); }));
    // These checks need the wait above. A killed child keeps its process table entry until it is
    // collected, and could still be found by name or id before that.
    EXPECT_FALSE(FindProcessByExeName(name.c_str(), &found));
    EXPECT_FALSE(KillProcessByPath(path.c_str()));
    EXPECT_EQ(GetProcessUptime(pid, &record), 0);
}

TEST(ProcessHelpers, KillByIdEndsOnlyThatProcess) {
    const std::string folder = MakeFolder("bin");
    const std::string targetPath = folder + "target-" + RandomSuffix();
    const std::string bystanderPath = folder + "bystander-" + RandomSuffix();
    CopySleep(targetPath);
    CopySleep(bystanderPath);
    const DWORD target = StartSleeper(targetPath);
    const DWORD bystander = StartSleeper(bystanderPath);
    ASSERT_NE(target, 0u);
    ASSERT_NE(bystander, 0u);

    // The call reports false here, and the kill that follows must work regardless.
    EXPECT_FALSE(EnableDebugPrivilege());
    EXPECT_TRUE(KillProcessById(target));
    EXPECT_TRUE(WaitUntil([target] { return IsReaped(target); }));
    // Checked after the target is gone. Both sleepers are copies of one program in one folder, so
    // only the id tells them apart for the kill.
    EXPECT_FALSE(IsReaped(bystander));
    EXPECT_FALSE(KillProcessById(target));

    // Ends the second sleeper too, which would otherwise outlive the test by up to 600 seconds.
    EXPECT_TRUE(KillProcessById(bystander));
    EXPECT_TRUE(WaitUntil([bystander] { return IsReaped(bystander); }));
}

// A path that does not fit the 260-byte field is refused, never cut.
TEST(ProcessHelpers, GetProcessPathRefusesAPathPastTheFixedField) {
    const std::string folder = MakeFolder("long");
    // 259 characters and the terminator just fill the field; 260 characters leave no room for the
    // terminator.
    for (const size_t length : {size_t{MAX_PATH - 1}, size_t{MAX_PATH}}) {
        ASSERT_LT(folder.size() + 8, length);
        // Pads the file name so that the whole path has exactly the wanted length: a folder of 40
        // characters gets a name of 219 for the first round.
        const std::string path = folder + std::string(length - folder.size(), 'x');
        CopySleep(path);
        const DWORD pid = StartSleeper(path);
        ASSERT_NE(pid, 0u);

        char out[MAX_PATH];
        // The fill holds no terminator, so a single byte written on refusal would show. For the
        // same reason the refusal check compares by size and not as a C string.
        std::memset(out, '#', sizeof(out));
        const int result = GetProcessPathA(pid, out);
        if (length < static_cast<size_t>(MAX_PATH)) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(out, path);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(std::string(out, sizeof(out)), std::string(MAX_PATH, '#'));
        }
        EXPECT_TRUE(KillProcessById(pid));
        EXPECT_TRUE(WaitUntil([pid] { return IsReaped(pid); }));
    }
}

TEST(ProcessHelpers, StartProcessSplitsTheCommandLineWithoutAShell) {
    const std::string folder = MakeFolder("start dir");
    const std::string script = folder + "print args.sh";
    // The script takes its first argument as the output file and prints $0 and the remaining
    // arguments, one per line in brackets. Writing to a .part file and renaming it means the
    // waiting test never reads a half-written result.
    WriteScript(script,
                "out=$1; shift; printf '[%s]\\n' \"$0\" \"$@\" > \"$out.part\" && "
                "mv \"$out.part\" \"$out\"");
    // A script sees its own path as $0 whatever argv[0] was.
    const struct {
        bool withApplication;
        std::string commandLine;
        std::string expected;
    } cases[] = {
        {true, R"(first "{out}" "a b" \"q\" $(x); "" C:\dir\ `id`|*)",
         "[" + script + "]\n[a b]\n[\"q\"]\n[$(x);]\n[]\n[C:\\dir\\]\n[`id`|*]\n"},
        // Without an application the first argument names the program.
        {false, "\"" + script + "\" \"{out}\" x", "[" + script + "]\n[x]\n"},
    };
    int round = 0;
    for (const auto& c : cases) {
        // A new file name per round, so that the wait below cannot be satisfied by the output of
        // the round before.
        const std::string out = folder + "out" + std::to_string(round++) + ".txt";
        std::string commandLine = c.commandLine;
        commandLine.replace(commandLine.find("{out}"), 5, out);

        ASSERT_TRUE(StartProcessA(c.withApplication ? script.c_str() : nullptr, commandLine.c_str()))
            << commandLine;
        ASSERT_TRUE(WaitUntil([&out] { return fs::exists(out); })) << commandLine;
        EXPECT_EQ(ReadFile(out), c.expected) << commandLine;
    }
}

TEST(ProcessHelpers, StartProcessReportsAProgramThatCannotStart) {
    const std::string missing = testsupport::HomeRoot() + "/no-such-program";
    // The failure has to show in the return value itself, whether the program is named by the
    // first argument or by the command line. An empty or null command line without an application
    // names no program.
    EXPECT_FALSE(StartProcessA(missing.c_str(), "x"));
    EXPECT_FALSE(StartProcessA(nullptr, ("\"" + missing + "\" x").c_str()));
    EXPECT_FALSE(StartProcessA(nullptr, ""));
    EXPECT_FALSE(StartProcessA(nullptr, nullptr));
}

// The program folder is pointed at a folder holding a script under this
// program's name, which records how it was started.
TEST(ProcessHelpers, RestartSelfStartsTheProgramFileWithoutArguments) {
    const std::string folder = MakeFolder("program folder");
    const std::string out = folder + "restarted.txt";
    const std::string ownName = core::ProcessExeName(getpid());
    // The output path contains a space, hence the single quotes. $# records the argument count, so
    // the expected text ends in " 0".
    WriteScript(folder + ownName, "printf '%s %s' \"$0\" \"$#\" > '" + out + ".part' && mv '" +
                                      out + ".part' '" + out + "'");

    core::SetProgramFolderForTesting(folder);
    const bool started = RestartSelf();
    // Reset before the first ASSERT, because a failing ASSERT leaves the test at once and later
    // tests would keep the changed folder.
    core::SetProgramFolderForTesting("");

    ASSERT_TRUE(started);
    ASSERT_TRUE(WaitUntil([&out] { return fs::exists(out); }));
    EXPECT_EQ(ReadFile(out), folder + ownName + " 0");
}

// Other test processes of this program may run at the same time, so only
// the presence of another instance can be asserted.
TEST(ProcessHelpers, AnotherInstanceIsAProcessWithThisProgramsName) {
    const std::string path = MakeFolder("twin") + core::ProcessExeName(getpid());
    CopySleep(path);
    ASSERT_TRUE(StartProcessA(path.c_str(), "twin 600"));

    EXPECT_TRUE(IsAnotherInstanceRunning());
    // The twin still runs at this point, as the kill on the next line must find it. A true result
    // therefore does not mean that no other instance is left.
    EXPECT_TRUE(WaitOtherInstanceGone());
    EXPECT_TRUE(KillProcessByPath(path.c_str()));
}

TEST(ProcessHelpers, OpenMutexIsHeldByOneHandleAtATime) {
    const std::string name = "mutex-" + RandomSuffix();
    OpenMutex* first = CreateOpenMutex(name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CreateOpenMutex(name.c_str()), nullptr);

    const std::string lockFile = std::string(getenv("XDG_RUNTIME_DIR")) + "/CorvanePlayer/" + name + ".lock";
    struct stat info {};
    ASSERT_EQ(stat(fs::path(lockFile).parent_path().c_str(), &info), 0);
    // The mask drops the file type bits; the folder must be open to its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_regular_file(lockFile));

    // Another process asks while this one holds it, and after it let go.
    const auto createdInChild = [&name] {
        const pid_t child = fork();
        if (child == 0) {
            OpenMutex* mutex = CreateOpenMutex(name.c_str());
            // _exit skips the exit handlers and the flushing of buffers copied from the parent.
            // The status is 1 if the child got the mutex and 0 if it was refused.
            _exit(mutex == nullptr ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    };
    EXPECT_FALSE(createdInChild());
    CloseOpenMutex(first);
    EXPECT_TRUE(createdInChild());

    // The child never closed the mutex it got, so its exit alone must have freed the name.
    OpenMutex* again = CreateOpenMutex(name.c_str());
    EXPECT_NE(again, nullptr);
    CloseOpenMutex(again);
    CloseOpenMutex(nullptr);
}

TEST(ProcessHelpers, OpenMutexFallsBackOnTheCacheFolderWithoutARuntimeFolder) {
    const std::string name = "mutex-" + RandomSuffix();
    OpenMutex* mutex = nullptr;
    {
        // The variable is missing only while the mutex is created. The handle is declared outside
        // the block so that it outlives the changed environment.
        const testsupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
        mutex = CreateOpenMutex(name.c_str());
    }

    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(fs::is_regular_file(std::string(getenv("XDG_CACHE_HOME")) + "/CorvanePlayer/" + name + ".lock"));
    CloseOpenMutex(mutex);
}

}  // namespace
