#include "tests/workspace/workspace_test_support.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/language.h"
#include "platform/core/folders.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"
#include "workspace/engine/play_engine.h"

namespace workspacetest {

namespace {

// This test's own scrambling key; the delivered key appears in no test.
constexpr char kTestKey[] = "8642086420864208642086420864208642086420";
// Polls of the answerer (10 ms apart) before a prompt counts as forgotten.
constexpr int kGuardPolls = 3000;

}  // namespace

// Writes a group the first time its options are asked for and hands out the same one afterwards.
// Entries are never erased, and a std::map does not move its elements, so the returned references
// stay valid as the map grows.
const playbacktest::PlaybackGroup& CachedGroup(const playbacktest::GroupOptions& options) {
    static std::map<playbacktest::GroupOptions, playbacktest::PlaybackGroup> groups;
    auto found = groups.find(options);
    if (found == groups.end()) {
        // The folder is numbered by the map's size before the insertion, 0 for the first group and
        // 1 for the second. This stays unique because nothing is removed.
        const std::string folder =
            testsupport::HomeRoot() + "/groups/" + std::to_string(groups.size()) + "/";
        found = groups.emplace(options, playbacktest::WritePlaybackGroup(folder, options)).first;
    }
    return found->second;
}

const playbacktest::PlaybackGroup& ProtectedGroup() {
    playbacktest::GroupOptions options;
    options.count = 2;
    options.frameCount = 100;
    options.protectLast = true;
    return CachedGroup(options);
}

const playbacktest::PlaybackGroup& OpenGroup() {
    playbacktest::GroupOptions options;
    options.count = 2;
    options.frameCount = 100;
    return CachedGroup(options);
}

// The recordings are written once, by the first caller. A failed write is reported in that
// caller's test only; later callers get the same path without a new attempt.
const std::string& DefaultDemoDay() {
    static const std::string day = [] {
        const std::string root = testsupport::HomeRoot() + "/default_demo";
        std::string error;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, demo::DemoOptions{}, error)) << error;
        return root + "/2016-03-05/";
    }();
    return day;
}

SavedPasswordEntry EntryOf(const std::string& text) {
    SavedPasswordEntry entry{};
    // At most size() - 1 characters are copied into the zeroed entry, so the last place stays zero
    // and longer text is cut.
    std::memcpy(entry.data(), text.data(), std::min(text.size(), entry.size() - 1));
    return entry;
}

// Gives an empty string for a file that cannot be opened, so a caller that must tell this from an
// empty file needs FileExists as well.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    // lstat looks at the name itself and does not follow a link, so a link whose target is gone
    // still counts as existing.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string AuthzFile() { return core::ConfigDir() + "authz.dat"; }

// Walks with error codes instead of exceptions: a missing folder gives an empty list, and an error
// on the way ends the walk with the files found so far. The order is whatever the file system
// yields, so sort before comparing.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path().string());
    return files;
}

bool PumpUntil(const std::function<bool()>& condition) {
    return testsupport::WaitUntil([&] {
        // Events are handled before each check because queued messages and timers are not
        // delivered to a thread that only sleeps.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return condition();
    });
}

std::vector<CDlgPassword*> OpenPrompts() {
    std::vector<CDlgPassword*> prompts;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* prompt = dynamic_cast<CDlgPassword*>(widget); prompt && prompt->isVisible())
            prompts.push_back(prompt);
    return prompts;
}

// The password and the tick are captured by value, as the action runs long after this call has
// returned.
PromptScript::Action PromptScript::Type(const QString& password, bool tick) {
    return [password, tick](CDlgPassword& prompt) {
        QTest::keyClicks(prompt.PasswordEdit(), password);
        // The box is clicked only if it differs from the wanted state, since a click on a box that
        // is already right would turn it over.
        if (prompt.SaveBox()->isChecked() != tick) prompt.SaveBox()->click();
        QTest::mouseClick(prompt.OkButton(), Qt::LeftButton);
    };
}

PromptScript::Action PromptScript::Cancel() {
    return [](CDlgPassword& prompt) { QTest::mouseClick(prompt.CancelButton(), Qt::LeftButton); };
}

// The timer fires from whichever event loop is running, a nested one included, so a prompt can be
// answered while the code that opened it is still waiting.
PromptScript::PromptScript(std::deque<Action> actions) : actions_(std::move(actions)) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
}

PromptScript::~PromptScript() { poll_.stop(); }

// Answers a prompt once. Later polls that find the same prompt in front only count how long it
// stays.
void PromptScript::Poll() {
    const std::vector<CDlgPassword*> prompts = OpenPrompts();
    if (prompts.empty()) return;
    CDlgPassword* prompt = prompts.front();
    if (prompt == current_) {
        // Still on screen after its answer: a prompt that stays (an empty
        // password) or a broken test.
        if (++pollsOnScreen_ > kGuardPolls) {
            // 3000 polls of 10 ms are about thirty seconds. Rejecting the prompt lets the code
            // behind it go on, so the test fails instead of hanging.
            ADD_FAILURE() << "a password prompt stayed on screen";
            prompt->reject();
        }
        return;
    }
    current_ = prompt;
    pollsOnScreen_ = 0;
    ++shown_;
    if (actions_.empty()) {
        ADD_FAILURE() << "unexpected password prompt";
        prompt->reject();
        return;
    }
    // The action leaves the queue before it runs, and current_ is already set. If its clicks let
    // events through, a nested Poll finds the prompt answered and does not use up the next action.
    const Action action = std::move(actions_.front());
    actions_.pop_front();
    action(*prompt);
}

void WorkspaceTest::SetUp() {
    std::remove(AuthzFile().c_str());
    ASSERT_TRUE(core::MakeFolders(core::ConfigDir(), 0700));
    std::ofstream(core::ConfigDir() + "Player.ini", std::ios::binary | std::ios::trunc)
        << "[PASSWORD]\r\nKEY=" << kTestKey << "\r\n";
    // The old settings are released after the new Player.ini is written and before Load. The
    // language file comes last because its path is built from the loaded program folder.
    CSetting::Release();
    CSetting::GetInstance()->Load(QStringList{QString::fromStdString(core::ProgramFolder()) + "workspace_tests"});
    CLanguage::GetInstance()->SetLanguageFile(CSetting::GetInstance()->GetProgramFolder() +
                                              QStringLiteral("Language/english"));
}

void WorkspaceTest::TearDown() {
    // A prompt left open is a failure of the test that opened it; closing it here keeps it away
    // from the next test's script.
    for (CDlgPassword* prompt : OpenPrompts()) {
        ADD_FAILURE() << "a password prompt is still open";
        prompt->reject();
    }
}

void PlayerTest::SetUp() {
    WorkspaceTest::SetUp();
    InitPlayEngine();
}

void PlayerTest::TearDown() {
    // The engine goes down first, while the workspace it was started in is still set up.
    UninitPlayEngine();
    WorkspaceTest::TearDown();
}

// Fills the first count places with the fixture's sinks and leaves the rest null. The array has
// sixteen places, so count must not exceed 16, and the pointers are good only as long as the
// fixture lives.
std::array<AvView, 16> PlayerTest::Views(int count) {
    std::array<AvView, 16> views{};
    for (int i = 0; i < count; ++i) views[static_cast<size_t>(i)] = &sinks_[static_cast<size_t>(i)];
    return views;
}

int PlayerTest::Open(CAVPlayer& player, const playbacktest::PlaybackGroup& group, bool showError) {
    // The group's parameters are set before the files are opened, and the number of views is taken
    // from the group so that paths, channels and views match in length.
    player.SetOpenParam(group.param);
    std::array<AvView, 16> views = Views(group.count);
    return player.Open(group.paths, group.channels, views.data(), group.count, 0, showError);
}

}  // namespace workspacetest
