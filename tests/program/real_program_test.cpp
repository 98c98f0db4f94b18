// The program itself, started twice with the login required in a private
// home: both reach their login windows, the second knows the lock is held
// elsewhere, and a crash at the login window leaves a report. Started with a
// FIFO in place of each file it reads at start, it refuses it and shows its
// window.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "app/user_mgr.h"
#include "platform/core/folders.h"
#include "tests/app/app_test_home.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace {

pid_t StartProgram(const std::string& program = CORVANE_BIN_DIR "/CorvanePlayer", const std::string& file = {}) {
    char* argv[] = {const_cast<char*>(program.c_str()), file.empty() ? nullptr : const_cast<char*>(file.c_str()),
                    nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class RealProgramTest : public apptest::AppTest {};

// A program folder of its own: the program copied (it finds its folder from
// its own path), every other file linked in a tree of real folders, so that
// any one of them can be replaced without touching the build's.
std::string MakeProgramFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path built(CORVANE_BIN_DIR);
    fs::create_directories(folder);
    for (auto entry = fs::recursive_directory_iterator(built); entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path target = folder / fs::relative(entry->path(), built);
        if (entry->is_directory()) {
            fs::create_directories(target);
        } else if (entry->path().filename() == "CorvanePlayer" && entry.depth() == 0) {
            fs::copy_file(entry->path(), target);
        } else {
            fs::create_symlink(entry->path(), target);
        }
    }
    return folder + "/CorvanePlayer";
}

TEST_F(RealProgramTest, AFifoInPlaceOfAFileReadAtStartIsRefusedAndTheWindowShows) {
    const std::string runtime = Root() + "/runtime";
    ASSERT_TRUE(core::MakeFolders(runtime, 0700));
    const testsupport::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
    const testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const std::string programFolder = Root() + "/installed";
    const std::string program = MakeProgramFolder(programFolder);
    const std::string config = core::ConfigDir();
    const std::string cases[] = {
        Home() + "/.config/mimeapps.list",
        config + "Player.ini",
        config + "LOG.INI",
        config + "UIStyle.ini",
        config + "RecordCof.ini",
        config + "Language/english",
        core::DataDir() + "Player/data.db",
        programFolder + "/Player.ini",
        programFolder + "/LOG.INI",
        programFolder + "/custom.def",
        programFolder + "/Language/english",
        programFolder + "/Theme/Default/color_config.ini",
        programFolder + "/Theme/Default/btn_bk.jpg",
    };
    for (const std::string& fifo : cases) {
        SCOPED_TRACE(fifo);
        std::filesystem::remove_all(Home());
        ASSERT_TRUE(core::MakeFolders(fifo.substr(0, fifo.rfind('/')), 0700));
        if (fifo.starts_with(programFolder)) {
            // The link is replaced, not the file it points to.
            std::filesystem::remove(fifo);
        }
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // A recording to open: the window comes without the association prompt.
        const pid_t started = StartProgram(program, CORVANE_BIN_DIR "/demo/2016-03-05/H20160305-100000P1N110.264");
        ASSERT_GT(started, 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Count(LogText(), "CLumbraApp: main window") == 1; }));
        kill(started, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(started, &status, 0), started);
        // Told, and once in each module's log however often it looks.
        const std::string refused = fifo + " is not a regular file (a FIFO): refused";
        EXPECT_GE(Count(LogText(), refused), 1u) << LogText();
        const std::string logs = core::StateDir() + "Log/";
        for (const std::string& name : FilesIn(logs))
            EXPECT_LE(Count(testsupport::ReadFile(logs + name), refused), 1u) << name;
        std::filesystem::remove(fifo);
        if (fifo.starts_with(programFolder))
            std::filesystem::create_symlink(std::string(CORVANE_BIN_DIR) + fifo.substr(programFolder.size()), fifo);
    }
}

TEST_F(RealProgramTest, TwoProgramsReachTheirLoginWindowsAndACrashLeavesAReport) {
    const std::string runtime = Root() + "/runtime";
    ASSERT_TRUE(core::MakeFolders(runtime, 0700));
    const testsupport::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
    const testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(CUserMgr::Instance().SetLoginRequired(true));

    const pid_t first = StartProgram();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Count(LogText(), "CLumbraApp: login window") == 1; }));
    const pid_t second = StartProgram();
    ASSERT_GT(second, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Count(LogText(), "CLumbraApp: login window") == 2; }));
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "instance lock held elsewhere"), 1u);
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);
    EXPECT_EQ(waitpid(second, &status, WNOHANG), 0);

    kill(second, SIGSEGV);
    ASSERT_EQ(waitpid(second, &status, 0), second);
    kill(first, SIGTERM);
    ASSERT_EQ(waitpid(first, &status, 0), first);
    CUserMgr::Instance().SetLoginRequired(false);

    const std::vector<std::string> reports = FilesIn(core::StateDir() + "Mdump/");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Player"), std::string::npos) << reports[0];
}

}  // namespace
