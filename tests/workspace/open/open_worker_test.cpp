// Opening recordings with the real engine: the demo recordings searched
// through avsrc_multi, the protected test group checked through the test
// module with the real prompt, and the open worker's messages as the main
// window receives them.
#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "foundation/helpers/time_helpers.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "app/language.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"
#include "texts/gps_tool.h"
#include "workspace/open/open_steps.h"
#include "workspace/open/open_worker.h"
#include "workspace/base/player_messages.h"
#include "workspace/open/record_file_check.h"
#include "workspace/open/searched_lists.h"

namespace {

using workspacetest::PromptScript;

// The demo folder of `channels` x `slots` (two seconds each), written once.
std::string DemoFolder(int channels, int slotCount) {
    // The folder name carries both numbers, so sets of different shape never share a folder.
    const std::string folder =
        testsupport::HomeRoot() + "/demo_" + std::to_string(channels) + "x" + std::to_string(slotCount);
    // Lives as long as the test program, so later tests asking for the same shape get the path at
    // once and the recordings are not written again.
    static std::vector<std::string> written;
    if (std::find(written.begin(), written.end(), folder) == written.end()) {
        demo::DemoOptions options;
        options.channels = channels;
        options.slotCount = slotCount;
        // With three seconds to a slot, the names run 100000, 100003, 100006, as the tests below
        // expect.
        options.slotSeconds = 3;
        std::string error;
        // A fatal assertion needs a function returning void, so this one just records the failure.
        // The folder is noted as written either way.
        EXPECT_TRUE(demo::WriteDemoRecordings(folder, options, error)) << error;
        written.push_back(folder);
    }
    return folder;
}

// The open worker's messages in arrival order, as the main window gets them.
class OpenMessages : public QObject, public MessageReceiver {
public:
    struct Arrival {
        UINT message;
        // The number of the open, as StartFolder or StartFile returned it; it tells the messages
        // of different opens apart.
        WPARAM id;
        // Null when the message came without a payload.
        std::shared_ptr<OpenResult> result;
    };

    OpenMessages() : MessageReceiver(this) {
        for (UINT message : {WM_PLAYER_SEARCHED, WM_PLAYER_EVENTS_READY, WM_PLAYER_OPEN_DONE})
            OnMessage(message, [this, message](AppMessage& arrived) {
                Arrival arrival{message, arrived.WParam(), nullptr};
                // The payload is moved out of the message into shared ownership, so arrivals can
                // be copied without copying the lists.
                if (auto payload = arrived.TakePayload<OpenResult>())
                    arrival.result = std::make_shared<OpenResult>(std::move(payload->record));
                arrivals.push_back(arrival);
                return LRESULT{0};
            });
    }

    bool WaitForDone(WPARAM id) {
        // Waits for the done message of this very open; that of an earlier one does not end the
        // wait. The result is false if it does not come in time.
        return workspacetest::PumpUntil([&] {
            return std::any_of(arrivals.begin(), arrivals.end(),
                               [&](const Arrival& a) { return a.message == WM_PLAYER_OPEN_DONE && a.id == id; });
        });
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> messages;
        for (const Arrival& arrival : arrivals) messages.push_back(arrival.message);
        return messages;
    }

    std::vector<Arrival> arrivals;
};

std::vector<std::string> FileNames(const std::vector<RecordFileEntry>& files) {
    std::vector<std::string> names;
    // Cuts the path down to the record name, so the expectations do not depend on where the test
    // home lies.
    for (const RecordFileEntry& entry : files) names.push_back(CGPSTool::MatchRecordFileName(entry.group.paths[0]));
    return names;
}

class OpenWorkerTest : public workspacetest::PlayerTest {};

TEST_F(OpenWorkerTest, AFolderWhoseSlotsLieInADayFolderIsSearchedDayByDay) {
    const std::string folder = DemoFolder(4, 3);
    OpenResult result;
    OpenRecordFolder(QString::fromStdString(folder), 1, result, nullptr);
    EXPECT_EQ(result.checkStatus, 0);
    ASSERT_TRUE(result.searched);
    // The top folder alone holds no group: the slots come from its day.
    int topGroups = 0;
    // The callback is a plain function pointer, so the lambda captures nothing and the counter
    // travels through the void pointer.
    AVPLAY_SearchFile((folder + "/").c_str(), &result.openParam, &topGroups,
                      [](const ZIDERO_FILE_GROUP*, void* count) { ++*static_cast<int*>(count); });
    EXPECT_EQ(topGroups, 0);
    ASSERT_EQ(result.days.size(), 1u);
    EXPECT_EQ(result.days[0].day, 5);
    EXPECT_EQ(FileNames(result.allFiles),
              (std::vector<std::string>{"H20160305-100000P1N110.264", "H20160305-100003P1A110.264",
                                        "H20160305-100006P1N110.264"}));
    // One group holds a file for each channel: four channels in three slots make three entries,
    // not twelve.
    EXPECT_EQ(result.allFiles[0].group.count, 4u);
    EXPECT_EQ(std::string(result.openParam.moduleName), "avsrc_multi.so");
    EXPECT_STREQ(result.ioNameTable.names[0], "DOOR");

    // The recorder logs' events in time order; rows only for codes up to 2000.
    ASSERT_GE(result.events.size(), 2u);
    for (size_t i = 1; i < result.events.size(); ++i)
        EXPECT_LE(CompareSystemTimes(result.events[i - 1].time, result.events[i].time), 0) << i;
    size_t rowCodes = 0;
    for (const ZIDERO_EVENT_INFO& event : result.events) {
        // Higher codes stay in the event list without a row, as the next loop confirms from the
        // side of the rows.
        if (event.code <= 2000) {
            ++rowCodes;
            EXPECT_EQ(result.eventRows.count(static_cast<int>(event.code)), 1u) << event.code;
        }
    }
    // Both kinds of code must occur in the demo logs, or the loop above would prove nothing about
    // the limit.
    EXPECT_GT(rowCodes, 0u);
    EXPECT_LT(rowCodes, result.events.size());
    for (const auto& [code, text] : result.eventRows) {
        EXPECT_LE(code, 2000);
        EXPECT_FALSE(text.isEmpty()) << code;
    }
}

TEST_F(OpenWorkerTest, AFullOpenPostsItsListsWithTheSearchedNotice) {
    // Declared before the worker, so it is destroyed after it and the worker's message target
    // outlives the worker.
    OpenMessages messages;
    OpenWorker worker(messages.Target());
    // The 1 asks for a full open, which searches the days and posts the searched notice. The day
    // open in the next test passes 0.
    const uint64_t id = worker.StartFolder(QString::fromStdString(DemoFolder(4, 3)), 1, OpenSeed(1, {}));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(messages.WaitForDone(id));
    EXPECT_EQ(messages.Messages(),
              (std::vector<UINT>{WM_PLAYER_SEARCHED, WM_PLAYER_EVENTS_READY, WM_PLAYER_OPEN_DONE}));
    // In a full open the lists travel with the searched notice, and the events message that
    // follows carries none.
    ASSERT_TRUE(messages.arrivals[0].result);
    EXPECT_FALSE(messages.arrivals[1].result);
    // Being done does not retire an open: its number stays current until another one starts or the
    // worker stops.
    EXPECT_TRUE(worker.IsCurrent(messages.arrivals[2].id));

    // What the searched notice hands the telemetry views.
    struct Recorded : TelemetryViews, CalendarSeam, TemplateCurveSeam, InputCurveSeam, ChannelLanesSeam {
        // One object plays all the views, so each accessor returns the object itself and the
        // setters below record what they were handed.
        CalendarSeam& Calendar() override { return *this; }
        TemplateCurveSeam& TemplateCurve() override { return *this; }
        InputCurveSeam& InputCurve() override { return *this; }
        ChannelLanesSeam& Lanes() override { return *this; }
        void SetRecordDays(const std::vector<ZIDERO_DAY_INFO>& d, const std::vector<RecordFileEntry>& f) override {
            days = d.size();
            files = f.size();
        }
        void SetEvents(const std::vector<ZIDERO_EVENT_INFO>& e) override { events = e.size(); }
        void SetIONames(const ZIDERO_IO_NAME& names) override { firstInput = names.names[0]; }
        void SetChannelCount(int count) override { channels = count; }
        size_t days = 0, files = 0, events = 0;
        std::string firstInput;
        int channels = 0;
    } views;
    const OpenResult& found = *messages.arrivals[0].result;
    HandSearchedLists(views, found, {});
    EXPECT_EQ(views.days, 1u);
    EXPECT_EQ(views.files, 3u);
    EXPECT_EQ(views.events, found.events.size());
    EXPECT_EQ(views.firstInput, "DOOR");
    EXPECT_EQ(views.channels, 4);
}

TEST_F(OpenWorkerTest, ADayOpenKeepsTheDaysAndPostsNoSearchedNotice) {
    OpenResult current;
    // A direct full open supplies the day's path and the earlier result that seeds the day open.
    OpenRecordFolder(QString::fromStdString(DemoFolder(4, 3)), 1, current, nullptr);
    ASSERT_EQ(current.days.size(), 1u);
    const std::string day(current.days[0].path);

    OpenMessages messages;
    OpenWorker worker(messages.Target());
    // The seed carries the earlier result into the new open, so that the list of days and the
    // event rows can be compared with it afterwards.
    const uint64_t id = worker.StartFolder(QString::fromStdString(day), 0, OpenSeed(0, current));
    ASSERT_TRUE(messages.WaitForDone(id));
    EXPECT_EQ(messages.Messages(), (std::vector<UINT>{WM_PLAYER_EVENTS_READY, WM_PLAYER_OPEN_DONE}));
    // Without a searched notice, the events message is the one that brings the lists.
    const OpenResult& found = *messages.arrivals[0].result;
    ASSERT_EQ(found.days.size(), 1u);
    EXPECT_EQ(std::string(found.days[0].path), day);
    EXPECT_EQ(found.allFiles.size(), 3u);
    EXPECT_EQ(found.eventRows, current.eventRows);
}

TEST_F(OpenWorkerTest, OfTwoOpensInARowOnlyTheSecondsListsArrive) {
    OpenMessages messages;
    OpenWorker worker(messages.Target());
    const uint64_t first = worker.StartFolder(QString::fromStdString(DemoFolder(4, 3)), 1, OpenSeed(1, {}));
    // Started without waiting for the first. The folders differ in shape, so two slots of two
    // channels can only come from this open.
    const uint64_t second = worker.StartFolder(QString::fromStdString(DemoFolder(2, 2)), 1, OpenSeed(1, {}));
    ASSERT_NE(first, second);
    ASSERT_TRUE(messages.WaitForDone(second));
    std::vector<OpenMessages::Arrival> kept;
    // The first open may have posted something before it was replaced, so messages are sorted out
    // by their number on arrival. What is left must be the three of a full open.
    for (const auto& arrival : messages.arrivals)
        if (worker.IsCurrent(arrival.id)) kept.push_back(arrival);
    ASSERT_EQ(kept.size(), 3u);
    ASSERT_TRUE(kept[0].result);
    EXPECT_EQ(kept[0].result->allFiles.size(), 2u);
    EXPECT_EQ(kept[0].result->allFiles[0].group.count, 2u);

    // Stopping retires the latest number as well, even though no newer open has taken its place.
    worker.Stop();
    EXPECT_FALSE(worker.IsCurrent(second));
}

TEST_F(OpenWorkerTest, AFileOpenFindsItsSlotAndTheEventsOfItsFolder) {
    OpenResult current;
    OpenRecordFolder(QString::fromStdString(DemoFolder(4, 3)), 1, current, nullptr);
    // The third channel's file of the second slot. Opening it must find the whole slot, which is
    // listed under the name of its first file.
    const QString file = QString::fromUtf8(current.allFiles[1].group.paths[2]);
    EXPECT_TRUE(CheckRecordFileName(file));

    OpenResult result;
    // The password callback gives an empty answer, and the open must still succeed with status 0.
    OpenRecordFile(file, result, [](bool) { return PasswordAnswer{}; }, nullptr);
    EXPECT_EQ(result.checkStatus, 0);
    EXPECT_EQ(FileNames(result.allFiles), (std::vector<std::string>{"H20160305-100003P1A110.264"}));
    // The events are those of the folder and are not narrowed to the slot that was opened.
    EXPECT_EQ(result.events.size(), current.events.size());
}

TEST_F(OpenWorkerTest, NamesAndPathsTheEngineCannotTakeAreRefused) {
    const std::string home = testsupport::HomeRoot() + "/";
    // The folder name alone has 260 letters, more than the 259 bytes a path field takes, so the
    // well-formed file name at the end cannot help.
    const QString longPath = QString::fromStdString(home + std::string(260, 'd') + "/H20160305-100000P1N110.264");
    {
        // Two answers for three calls: the unknown name and the long path each show the message,
        // while the empty name is refused silently.
        testsupport::ScopedMessageBoxAnswers answers({IDOK, IDOK});
        EXPECT_FALSE(AcceptRecordFileName(QString::fromStdString(home + "notes.txt")));
        EXPECT_FALSE(AcceptRecordFileName(longPath));
        EXPECT_FALSE(AcceptRecordFileName(QString()));
        const testsupport::ScopedMessageBoxAnswers::Question unknown{CLanguage::GetString(10501), MB_OK};
        EXPECT_EQ(answers.Questions(), (std::vector<testsupport::ScopedMessageBoxAnswers::Question>{unknown, unknown}));
    }
    EXPECT_TRUE(AcceptRecordFileName(QString::fromStdString(DemoFolder(4, 3) + "/2016-03-05/H20160305-100000P1N110.264")));

    OpenResult result;
    // The long path ends with status 1 before any search. The same result then serves for the
    // missing folder, whose lists must be empty too.
    OpenRecordFolder(longPath, 1, result, nullptr);
    EXPECT_EQ(result.checkStatus, 1);
    EXPECT_FALSE(result.searched);
    OpenRecordFolder(QString::fromStdString(home + "no such folder"), 1, result, nullptr);
    EXPECT_NE(result.checkStatus, 0);
    EXPECT_TRUE(result.allFiles.empty());
}

TEST_F(OpenWorkerTest, AProtectedFileCancelledLeavesEmptyListsAndAnUnsavedPasswordOpensIt) {
    const QString file = QString::fromStdString(workspacetest::ProtectedGroup().paths[1]);
    OpenMessages messages;
    OpenWorker worker(messages.Target());
    {
        // The inner block ends this script before the next one is set up for the second open.
        PromptScript script({PromptScript::Cancel()});
        const uint64_t id = worker.StartFile(file, 1, OpenSeed(1, {}));
        ASSERT_TRUE(messages.WaitForDone(id));
        EXPECT_EQ(script.Shown(), 1);
    }
    // A cancelled open skips the searched notice but still reports its result and its end, so the
    // window is not left waiting.
    EXPECT_EQ(messages.Messages(), (std::vector<UINT>{WM_PLAYER_EVENTS_READY, WM_PLAYER_OPEN_DONE}));
    // Refers into the result held by the first arrival and must not be used once the arrivals are
    // cleared below.
    const OpenResult& cancelled = *messages.arrivals[0].result;
    EXPECT_EQ(cancelled.checkStatus, 2);
    EXPECT_FALSE(cancelled.searched);
    EXPECT_TRUE(cancelled.allFiles.empty());

    messages.arrivals.clear();
    // The same worker and the same file again: the earlier cancel must leave nothing behind that
    // blocks or answers this prompt.
    PromptScript script({PromptScript::Type(playbacktest::kGroupKey, false)});
    const uint64_t id = worker.StartFile(file, 1, OpenSeed(1, {}));
    ASSERT_TRUE(messages.WaitForDone(id));
    EXPECT_EQ(script.Shown(), 1);
    ASSERT_EQ(messages.arrivals.front().message, WM_PLAYER_SEARCHED);
    const OpenResult& opened = *messages.arrivals.front().result;
    EXPECT_EQ(opened.checkStatus, 0);
    EXPECT_EQ(opened.allFiles.size(), 1u);
    EXPECT_EQ(opened.allFiles[0].group.count, 2u);
    EXPECT_TRUE(CSetting::GetInstance()->GetSavedPasswords().empty());
}

TEST_F(OpenWorkerTest, StoppingDuringThePromptClosesItAndPostsNothing) {
    OpenMessages messages;
    OpenWorker worker(messages.Target());
    // The GUI thread stops the worker while the prompt is on screen.
    PromptScript script({[&](CDlgPassword&) { worker.Stop(); }});
    const uint64_t id = worker.StartFile(QString::fromStdString(workspacetest::ProtectedGroup().paths[1]), 1,
                                         OpenSeed(1, {}));
    // Both conditions are needed, since the list of prompts is also empty before the first one
    // appears.
    ASSERT_TRUE(workspacetest::PumpUntil([&] { return script.Shown() == 1 && workspacetest::OpenPrompts().empty(); }));
    EXPECT_FALSE(worker.IsCurrent(id));
    // Delivers what may still be queued; otherwise the empty list below could just mean that a
    // message had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.arrivals.empty());
}

}  // namespace
