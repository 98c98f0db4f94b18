// What the playback workspace's tests share: fresh settings with the test's
// own scrambling key and the English texts of the program folder, the test
// groups played into collecting sinks, a scripted answerer of the password
// prompt, and pixel reads of grabbed widgets.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/setting.h"
#include "platform/core/win_types.h"
#include "tests/fixtures/playback_group/collecting_sink.h"
#include "tests/fixtures/playback_group/playback_group.h"
#include "workspace/engine/av_player.h"
#include "workspace/engine/dlg_password.h"

namespace workspacetest {

// The group of `options`, written under the test home the first time it is
// asked for in this process.
const playbacktest::PlaybackGroup& CachedGroup(const playbacktest::GroupOptions& options);
// Two channels of 100 pictures; the last one opens only with kGroupKey.
const playbacktest::PlaybackGroup& ProtectedGroup();
const playbacktest::PlaybackGroup& OpenGroup();

// The default demo day (three one-minute slots of four channels from
// 10:00:00, the second an alarm), written under the test home the first time
// it is asked for in this process; the day folder, ending in '/'.
const std::string& DefaultDemoDay();

// A password entry of ASCII text.
SavedPasswordEntry EntryOf(const std::string& text);

std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
std::string AuthzFile();
// Every file below the folder, recursively.
std::vector<std::string> FilesBelow(const std::string& folder);

inline COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// Runs the GUI thread's events until the condition holds (a minute at most,
// for a broken run only).
bool PumpUntil(const std::function<bool()>& condition);

// The visible password prompts.
std::vector<CDlgPassword*> OpenPrompts();

// Answers each password prompt that appears, in order, from a timer on the
// GUI thread, typing and clicking as a user would. A prompt beyond the
// script fails the test and is cancelled; a prompt left on screen for the
// guard's time (a broken test) is cancelled too.
class PromptScript {
public:
    using Action = std::function<void(CDlgPassword&)>;

    static Action Type(const QString& password, bool tick);
    static Action Cancel();

    explicit PromptScript(std::deque<Action> actions = {});
    ~PromptScript();
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    void Add(Action action) { actions_.push_back(std::move(action)); }
    int Shown() const { return shown_; }
    size_t Unused() const { return actions_.size(); }

private:
    void Poll();

    std::deque<Action> actions_;
    QTimer poll_;
    // Null again once that prompt is gone, even when the next one reuses
    // its address.
    QPointer<CDlgPassword> current_;
    int shown_ = 0;
    int pollsOnScreen_ = 0;
};

// Fresh settings for each test: the user's Player.ini holds only the test's
// scrambling key, no password is saved, and the texts are the program
// folder's English file.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// WorkspaceTest with the engine started, sixteen sinks and the group opened
// through a CAVPlayer.
class PlayerTest : public WorkspaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::array<AvView, 16> Views(int count);
    playbacktest::CollectingSink& Sink(int position) { return sinks_.at(static_cast<size_t>(position)); }
    int Open(CAVPlayer& player, const playbacktest::PlaybackGroup& group, bool showError = false);

private:
    std::array<playbacktest::CollectingSink, 16> sinks_;
};

}  // namespace workspacetest
