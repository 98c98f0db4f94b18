// The password prompt asked for from a worker: it shows on the GUI thread,
// its answer opens the handle on the worker, and a stop of the worker at any
// point withdraws it without a hang, a dialog left open or anything saved.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

#include <atomic>
#include <chrono>

#include "foundation/helpers/thread_base.h"
#include "tests/workspace/workspace_test_support.h"

namespace {

using playbacktest::kGroupKey;
using workspacetest::PromptScript;

// A worker that opens the protected group once through its own CAVPlayer.
class GroupOpenWorker : public CThreadBase {
public:
    GroupOpenWorker(const playbacktest::PlaybackGroup& group, std::array<AvView, 16> views, bool withStopEvent = true)
        : group_(group), views_(views), withStopEvent_(withStopEvent) {}

    // -1 until Open has returned.
    int Status() const { return status_; }
    bool WasOpen() const { return wasOpen_; }

protected:
    DWORD Run() override {
        CAVPlayer player;
        player.SetPromptStopEvent(withStopEvent_ ? GetStopEvent() : nullptr);
        player.SetOpenParam(group_.param);
        const int status = player.Open(group_.paths, group_.channels, views_.data(), group_.count, 0, false);
        wasOpen_ = player.IsOpen();
        status_ = status;
        return 0;
    }

private:
    const playbacktest::PlaybackGroup& group_;
    std::array<AvView, 16> views_;
    bool withStopEvent_;
    std::atomic<int> status_{-1};
    std::atomic<bool> wasOpen_{false};
};

class PromptWorkerTest : public workspacetest::PlayerTest {
protected:
    const playbacktest::PlaybackGroup& Group() const { return workspacetest::ProtectedGroup(); }
};

TEST_F(PromptWorkerTest, ThePromptShowsOnTheGuiThreadAndItsAnswerOpensOnTheWorker) {
    PromptScript script({PromptScript::Type(kGroupKey, false)});
    GroupOpenWorker worker(Group(), Views(Group().count));
    ASSERT_EQ(worker.Start(), 1);
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return worker.Status() != -1; }));
    EXPECT_EQ(worker.Stop(5000), 1);
    EXPECT_EQ(worker.Status(), 0);
    EXPECT_TRUE(worker.WasOpen());
    EXPECT_EQ(script.Shown(), 1);
}

// A password that does not open brings the prompt back, saying why; the
// first prompt has nothing to say.
TEST_F(PromptWorkerTest, AWrongPasswordBringsThePromptBackSayingWhy) {
    QStringList refusals;
    const auto answer = [&](const QString& password) {
        return [&refusals, password](CDlgPassword& prompt) {
            const auto* refusal = prompt.findChild<QLabel*>(QStringLiteral("refused"));
            refusals << (refusal != nullptr && refusal->isVisibleTo(&prompt) ? refusal->text() : QString());
            PromptScript::Type(password, false)(prompt);
        };
    };
    PromptScript script({answer("wrong"), answer(kGroupKey)});
    GroupOpenWorker worker(Group(), Views(Group().count));
    ASSERT_EQ(worker.Start(), 1);
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return worker.Status() != -1; }));
    EXPECT_EQ(worker.Stop(5000), 1);
    EXPECT_EQ(worker.Status(), 0);
    EXPECT_EQ(refusals, (QStringList{QString(), QStringLiteral("The password is wrong. Enter it again.")}));
}

TEST_F(PromptWorkerTest, AWorkerWithoutAStopEventIsAnsweredWithACancel) {
    PromptScript script;
    GroupOpenWorker worker(Group(), Views(Group().count), false);
    ASSERT_EQ(worker.Start(), 1);
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return worker.Status() != -1; }));
    worker.Stop(5000);
    EXPECT_EQ(worker.Status(), 2);
    EXPECT_EQ(script.Shown(), 0);
}

TEST_F(PromptWorkerTest, StoppingTheWorkerClosesThePromptOnScreenAsCancelled) {
    GroupOpenWorker worker(Group(), Views(Group().count));
    std::chrono::steady_clock::duration stopTook{};
    int stopped = 0;
    PromptScript script({[&](CDlgPassword& prompt) {
        prompt.SaveBox()->setChecked(true);
        const auto start = std::chrono::steady_clock::now();
        stopped = worker.Stop(5000);
        stopTook = std::chrono::steady_clock::now() - start;
    }});
    ASSERT_EQ(worker.Start(), 1);
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return stopped == 1 && workspacetest::OpenPrompts().empty(); }));
    // The GUI thread joined the worker: it never waited for the GUI thread.
    EXPECT_LT(stopTook, std::chrono::seconds(5));
    EXPECT_EQ(worker.Status(), 2);
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_TRUE(CSetting::GetInstance()->GetSavedPasswords().empty());
    EXPECT_FALSE(workspacetest::FileExists(workspacetest::AuthzFile()));
}

TEST_F(PromptWorkerTest, StopsAtAnyPointNeverHangAndLeaveNoPromptOpen) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        GroupOpenWorker worker(Group(), Views(Group().count));
        PromptScript script;
        switch (round % 4) {
            case 0:  // before the request is shown
                break;
            case 1:  // while it shows
                script.Add([&](CDlgPassword&) { worker.Stop(5000); });
                break;
            case 2:  // as it is answered
                script.Add([&](CDlgPassword& prompt) {
                    PromptScript::Type(kGroupKey, false)(prompt);
                    worker.GetStopEvent()->Set();
                });
                break;
            default:  // after a wrong answer, as the prompt comes back
                script.Add(PromptScript::Type("wrong", false));
                script.Add([&](CDlgPassword&) { worker.GetStopEvent()->Set(); });
                break;
        }
        ASSERT_EQ(worker.Start(), 1);
        if (round % 4 == 0) {
            worker.Stop(5000);
        } else {
            ASSERT_TRUE(workspacetest::PumpUntil([&] { return worker.Status() != -1; }));
            worker.Stop(5000);
        }
        EXPECT_NE(worker.Status(), -1);
        ASSERT_TRUE(workspacetest::PumpUntil([] { return workspacetest::OpenPrompts().empty(); }));
        // A withdrawn request that had not shown yet never shows.
        QCoreApplication::processEvents();
        EXPECT_TRUE(workspacetest::OpenPrompts().empty());
        if (round % 4 == 0) {
            EXPECT_EQ(script.Shown(), 0);
        }
    }
}

}  // namespace
