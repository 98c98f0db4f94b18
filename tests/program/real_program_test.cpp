// The program itself, started twice with the login required in a private
// home: both reach their login windows, the second knows the lock is held
// elsewhere, and a crash at the login window leaves a report.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "app/user_mgr.h"
#include "platform/core/folders.h"
#include "tests/app/app_test_home.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace {

pid_t StartProgram() {
    const std::string program = CORVANE_BIN_DIR "/CorvanePlayer";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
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
