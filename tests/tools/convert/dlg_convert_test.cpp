// The single conversion dialog over the real engine and avsrc_multi, on demo
// recordings written at test time; message boxes answered by script, the
// file manager recorded, outputs probed with ffprobe.
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QtTest/QTest>
#include <QRadioButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>

#include <sys/stat.h>

#include <cstring>
#include <map>

#include "app/setting.h"
#include "foundation/shell_helpers.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"
#include "tests/support/wait_until.h"
#include "tests/tools/tools_test_support.h"
#include "tests/workspace/recording_convert_engine.h"
#include "tools/convert/dlg_convert.h"
#include "ui/popups/dlg_msg_tip.h"
#include "tests/fixtures/playback_group/playback_group.h"
#include "workspace/engine/convert_engine_calls.h"
#include "workspace/engine/dlg_password.h"
#include "workspace/open/open_steps.h"
#include "workspace/engine/play_engine.h"

namespace {

using testsupport::ScopedMessageBoxAnswers;
using toolstest::T;
using Texts = std::vector<QString>;

// One demo slot from 10:00:00 on 2016-03-05, found by the engine's search.
struct ConvertDemoSlot {
    // Both members start zeroed, so a search that finds nothing hands back an entry with no files
    // instead of leftover memory.
    RecordFileEntry entry{};
    PlayOpenParam param{};
};

// Writes the demo recordings into the folder, takes the first .264 file of the day by name and
// opens it through the engine's own search. The entry therefore has the paths, start and length
// the engine worked out, not values the test made up.
ConvertDemoSlot SearchConvertDemoSlot(const std::string& folder, int channels) {
    ConvertDemoSlot slot;
    demo::DemoOptions options;
    options.channels = channels;
    options.slotCount = 1;
    options.slotSeconds = 10;
    options.alarmSlot = -1;
    std::string error;
    // This function returns a value, and gtest's ASSERT macros need a void function. The checks
    // are EXPECTs, and the two empty cases below are handled by hand.
    EXPECT_TRUE(demo::WriteDemoRecordings(folder, options, error)) << error;
    const QDir day(QString::fromStdString(folder + "/2016-03-05"));
    const QStringList files = day.entryList({QStringLiteral("*.264")}, QDir::Files, QDir::Name);
    EXPECT_FALSE(files.isEmpty());
    if (files.isEmpty()) return slot;
    OpenResult result;
    // The password callback gives a default answer at once, so this search cannot stop at a
    // prompt.
    OpenRecordFile(day.filePath(files.front()), result, [](bool) { return PasswordAnswer{}; }, nullptr);
    EXPECT_EQ(result.checkStatus, 0);
    EXPECT_EQ(result.allFiles.size(), 1u);
    if (!result.allFiles.empty()) slot.entry = result.allFiles.front();
    slot.param = result.openParam;
    return slot;
}

// Returns ffprobe's standard output as bare values, one line per stream with the fields joined by
// commas. A field the stream does not have is left out: codec_name,width,height gives
// "h264,352,288" for video but just "aac" for audio.
std::string ProbeConverted(const std::string& path, const std::string& entries) {
    return testsupport::RunTool({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", path}).out;
}

// What the dialog handed to the engine's open, kept by a front of the call.
struct ConvertOpenArguments {
    // The paths and channels of the slots in use, in the order the engine got them; unused slots
    // of the 16 are not kept.
    std::vector<std::string> paths;
    std::vector<int> channels;
    // No count, flag or index the tests expect is -1, so a value still at -1 shows that the open
    // was never recorded.
    int count = -1, multiChannel = -1, soundIndex = -1, maxIFrame = -1;
    char plugIn[48]{};
};
// Global because the engine's call table holds a plain function pointer, which cannot carry
// captured state.
ConvertOpenArguments g_convertOpen;

// Has the signature of the engine's open so that it can stand in the call table. It records the
// arguments and then passes them on unchanged, so the conversion really runs and the test can also
// check its result.
int KeepConvertOpenArguments(const PlayOpenParam* param, const char paths[16][260], const int channels[16], int count,
                             int multiChannel, int soundIndex, const ZIDERO_KEY* keys, int keyCount, int widths[16],
                             int heights[16], int maxIFrame, int* handle) {
    // Without this reset a second open would append its paths to those of the first.
    g_convertOpen = {};
    for (int i = 0; i < count; ++i) {
        g_convertOpen.paths.emplace_back(paths[i]);
        g_convertOpen.channels.push_back(channels[i]);
    }
    g_convertOpen.count = count;
    g_convertOpen.multiChannel = multiChannel;
    g_convertOpen.soundIndex = soundIndex;
    g_convertOpen.maxIFrame = maxIFrame;
    // The plug-in name is taken from the leading bytes of the parameter. At most 47 bytes are
    // copied into the 48 just cleared, so the last one stays zero and the field can be compared as
    // a C string.
    std::memcpy(g_convertOpen.plugIn, param, sizeof g_convertOpen.plugIn - 1);
    return AVPLAY_OpenConvert(param, paths, channels, count, multiChannel, soundIndex, keys, keyCount, widths,
                              heights, maxIFrame, handle);
}

// Answers each password prompt that comes up with the next answer: a typed
// key (not saved), or cancel for an empty one.
class ConvertPromptAnswers {
public:
    // The prompt comes up inside OnStartStop, which does not return to the test until it is
    // answered. A timer still fires in the event loop running meanwhile, so the answers come from
    // there, at the latest some 10 ms after the prompt shows.
    explicit ConvertPromptAnswers(std::deque<QString> answers) : answers_(std::move(answers)) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
    }
    // Counts prompts, not answers used: a prompt that comes up after the answers ran out is
    // cancelled and still counted.
    int Shown() const { return shown_; }

private:
    // Looks for a visible password prompt that was not answered yet and handles at most one per
    // tick.
    void Poll() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* prompt = dynamic_cast<CDlgPassword*>(window);
            if (prompt == nullptr || !prompt->isVisible() || prompt == answered_) continue;
            // Remembered before the click, so a later tick that finds the same prompt still on the
            // screen does not answer it a second time or use up the next answer.
            answered_ = prompt;
            ++shown_;
            const QString answer = answers_.empty() ? QString() : answers_.front();
            if (!answers_.empty()) answers_.pop_front();
            if (answer.isEmpty()) {
                QTest::mouseClick(prompt->CancelButton(), Qt::LeftButton);
            } else {
                QTest::keyClicks(prompt->PasswordEdit(), answer);
                QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
            }
            // Leaves the loop at once: the click may have closed windows, and the list being
            // walked still has their pointers.
            return;
        }
    }

    std::deque<QString> answers_;
    QTimer poll_;
    // A QPointer turns null when the prompt is destroyed, so a later prompt created at the same
    // address is not taken for the answered one.
    QPointer<CDlgPassword> answered_;
    int shown_ = 0;
};

// Gives each test a fresh dialog, an output folder of its own and a recorder in place of the file
// manager. The engine is started once for the suite and shared by its tests.
class DlgConvertTest : public toolstest::ToolsTest {
protected:
    static void SetUpTestSuite() { InitPlayEngine(); }
    static void TearDownTestSuite() { UninitPlayEngine(); }

    void SetUp() override {
        ToolsTest::SetUp();
        // The trailing slash matters: the tests append file names straight to this string and
        // compare the result with the dialog's output path.
        output_ = NewFolder("out") + "/";
        // Stored before the dialog is created, so the dialog finds the test's folder from its
        // first moment on.
        CSetting::GetInstance()->SetOutputPath(QString::fromStdString(output_));
        dialog_ = std::make_unique<CDlgConvert>(nullptr);
        ASSERT_TRUE(dialog_->Create());
        // There is no main window here, and the open parameter it would supply is empty. A test
        // that needs a real one calls SetMainWnd again.
        dialog_->SetMainWnd(nullptr, [] { return PlayOpenParam{}; });
        // Requests are kept as text, "reveal " or "open " followed by the path, so no window of
        // the desktop opens and one comparison covers both the action and its target.
        previousHandler_ = SetFileManagerHandler([this](const std::wstring& path, bool reveal) {
            shown_.push_back((reveal ? L"reveal " : L"open ") + path);
        });
    }
    // The dialog goes first, while the recorder it may call is still in place. The previous
    // handler comes back next, because the recorder holds this fixture's address and must not
    // outlive it.
    void TearDown() override {
        dialog_.reset();
        SetFileManagerHandler(std::move(previousHandler_));
        ToolsTest::TearDown();
    }

    // The cast is unchecked, so the widget type must be the one the dialog really made for that
    // id.
    template <typename Widget>
    Widget* Item(int id) {
        return static_cast<Widget*>(dialog_->Control(id));
    }
    QTreeWidget& List() { return *Item<QTreeWidget>(CDlgConvert::kList); }
    QComboBox& Sound() { return *Item<QComboBox>(CDlgConvert::kSound); }
    Texts SoundItems() {
        Texts items;
        for (int i = 0; i < Sound().count(); ++i) items.push_back(Sound().itemText(i));
        return items;
    }
    // Sets the times alone; the dates in both pickers stay as SetFile left them.
    void SetRange(const QTime& from, const QTime& to) {
        Item<QDateTimeEdit>(CDlgConvert::kFrom)->setTime(from);
        Item<QDateTimeEdit>(CDlgConvert::kTo)->setTime(to);
    }
    // Runs the GUI thread until the dialog is idle again.
    bool WaitForTheEnd() {
        // The events are processed inside the condition because progress and end messages are
        // handled on this thread: merely sleeping here would never let the conversion finish. The
        // result is false if the wait gives up first.
        return testsupport::WaitUntil([this] {
            QCoreApplication::processEvents();
            return !dialog_->IsConverting();
        });
    }
    std::vector<std::string> OutputNames() { return testsupport::FolderNames(output_); }

    std::string output_;
    std::unique_ptr<CDlgConvert> dialog_;
    std::vector<std::wstring> shown_;
    // Kept by SetUp and handed back by TearDown.
    FileManagerHandler previousHandler_;
};

TEST_F(DlgConvertTest, SetFileLoadsTheSlotsChannelsSoundChoiceAndRange) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 3);
    dialog_->SetFile(slot.entry);
    ASSERT_EQ(List().topLevelItemCount(), 3);
    for (int r = 0; r < 3; ++r) {
        // The number column has a leading space and counts from 1, so row 0 reads " 1".
        EXPECT_EQ(List().topLevelItem(r)->text(0), QStringLiteral(" %1").arg(r + 1));
        EXPECT_EQ(List().topLevelItem(r)->text(2).toStdString(), slot.entry.group.paths[r]);
        EXPECT_EQ(List().topLevelItem(r)->checkState(0), Qt::Checked);
    }
    EXPECT_EQ(SoundItems(), (Texts{T(10004) + " 1", T(10004) + " 2", T(10004) + " 3"}));
    // The label counts from 1 but the item's data is the channel from 0: the third item, shown as
    // 3, carries 2. The data is what identifies the channel once rows are unticked and positions
    // shift.
    EXPECT_EQ(Sound().itemData(2).toInt(), 2);
    EXPECT_EQ(Sound().currentIndex(), 0);
    // The length is cut to whole seconds, not rounded: 9960 ms would give 9, and so an end of
    // 10:00:09.
    const QString end = QTime(10, 0, 0).addSecs(int(slot.entry.group.durationMs / 1000)).toString("HH:mm:ss");
    EXPECT_EQ(Item<QLineEdit>(CDlgConvert::kRange)->text(), "2016-03-05 10:00:00 - " + end);
    EXPECT_EQ(Item<QDateTimeEdit>(CDlgConvert::kFrom)->time(), QTime(10, 0, 0));
    EXPECT_EQ(Item<QDateTimeEdit>(CDlgConvert::kTo)->time().toString("HH:mm:ss"), end);

    // Unticking row 2 removes CH 2, ticking it puts "CH2" back in order.
    List().topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(SoundItems(), (Texts{T(10004) + " 1", T(10004) + " 3"}));
    List().topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(SoundItems(), (Texts{T(10004) + " 1", T(10004) + "2", T(10004) + " 3"}));
    // Unticking the chosen sound channel selects the first item.
    Sound().setCurrentIndex(2);
    List().topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Sound().currentIndex(), 0);

    // Filling again starts from the slot, and a group over 16 loads nothing.
    dialog_->SetFile(slot.entry);
    // Three items again, neither six nor two: the earlier list was cleared and the changes made to
    // it are gone.
    EXPECT_EQ(SoundItems().size(), 3u);
    RecordFileEntry tooMany = slot.entry;
    // 17 is one over the limit. The three rows still there afterwards show that such a group is
    // turned away before the old list is cleared.
    tooMany.group.count = 17;
    dialog_->SetFile(tooMany);
    EXPECT_EQ(List().topLevelItemCount(), 3);
}

// Checks the refusals that come before any engine call. One recorder stays in place over all four
// attempts, so its empty list at the end covers the three wrong ranges and the missing rows alike.
TEST_F(DlgConvertTest, AWrongRangeOrNoTickedRowStartsNothing) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 2);
    dialog_->SetFile(slot.entry);
    workspacetest::RecordingConvertEngine engine;
    // One second past the end the picker shows: with a length of 9 whole seconds the end is
    // 10:00:09 and this is 10:00:10.
    const QTime afterTheEnd = QTime(10, 0, 1).addSecs(int(slot.entry.group.durationMs / 1000));
    // In order: an end before its start, a start one second before the recording, and an end one
    // second after it. The last two just miss the limits, so a check that is off by one second
    // shows up.
    const std::pair<QTime, QTime> wrongRanges[] = {
        {QTime(10, 0, 6), QTime(10, 0, 2)}, {QTime(9, 59, 59), QTime(10, 0, 2)}, {QTime(10, 0, 2), afterTheEnd}};
    for (const auto& [from, to] : wrongRanges) {
        ScopedMessageBoxAnswers answers({IDOK});
        SetRange(from, to);
        dialog_->OnStartStop();
        ASSERT_EQ(answers.Questions().size(), 1u) << from.toString().toStdString() << " " << to.toString().toStdString();
        EXPECT_EQ(answers.Questions().front().text, T(11092));
    }
    // A valid range again, so that the missing ticks are the one reason left to refuse.
    SetRange(QTime(10, 0, 0), QTime(10, 0, 2));
    for (int r = 0; r < 2; ++r) List().topLevelItem(r)->setCheckState(0, Qt::Unchecked);
    ScopedMessageBoxAnswers answers({IDOK});
    dialog_->OnStartStop();
    EXPECT_EQ(answers.Questions().front().text, T(11088));
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_FALSE(dialog_->IsConverting());
}

TEST_F(DlgConvertTest, ARangeOfOneChannelConvertsToANamedMp4) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 2);
    dialog_->SetFile(slot.entry);
    List().topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    SetRange(QTime(10, 0, 2), QTime(10, 0, 6));
    int highest = 0;
    // The highest value is collected over the whole run, so the check does not depend on what the
    // bar shows once the dialog is idle.
    QObject::connect(Item<QProgressBar>(CDlgConvert::kProgress), &QProgressBar::valueChanged,
                     [&](int value) { highest = std::max(highest, value); });
    ScopedMessageBoxAnswers answers({IDOK});
    workspacetest::RecordingConvertEngine engine;
    dialog_->OnStartStop();
    ASSERT_TRUE(dialog_->IsConverting());
    // A second load while converting changes nothing.
    RecordFileEntry other = slot.entry;
    // A load that was accepted would leave one row; two rows mean the call was ignored.
    other.group.count = 1;
    dialog_->SetFile(other);
    EXPECT_EQ(List().topLevelItemCount(), 2);
    EXPECT_FALSE(Item<QWidget>(CDlgConvert::kFrom)->isEnabled());

    ASSERT_TRUE(WaitForTheEnd());
    // Compares the complete list, so a second message or other buttons would fail too.
    EXPECT_EQ(answers.Questions(), (std::vector<ScopedMessageBoxAnswers::Question>{{T(11082), MB_OK}}));
    EXPECT_EQ(highest, 100);
    // The picture size appears in the row of the converted channel. A single channel keeps its own
    // 352 by 288.
    EXPECT_EQ(List().topLevelItem(0)->text(1), "352 X 288");
    // The time in the name is the start of the chosen range, 10:00:02, and not the start of the
    // recording.
    const std::string output = output_ + "H20160305-100002P1N110.mp4";
    EXPECT_EQ(dialog_->OutputPath().toStdString(), output);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"H20160305-100002P1N110.mp4"});
    // With "-v error" ffprobe prints nothing but errors, so empty error output means it read the
    // file without complaint.
    EXPECT_EQ(testsupport::RunTool({"ffprobe", "-v", "error", output}).err, "");
    EXPECT_EQ(ProbeConverted(output, "stream=codec_name,width,height"), "h264,352,288\naac\n");
    // 10:00:02 to 10:00:06 is 4 seconds. The small tolerance allows for the range ending on a
    // whole picture or sound frame.
    const double seconds = std::stod(ProbeConverted(output, "format=duration"));
    EXPECT_NEAR(seconds, 4.0, 0.08);
    EXPECT_TRUE(Item<QWidget>(CDlgConvert::kFrom)->isEnabled());
    EXPECT_EQ(engine.Calls().front(), "AVPLAY_OpenConvert");

    // The target and the list's rows go to the file manager as they are.
    dialog_->OnOpenTarget();
    dialog_->OnOpenFolder();
    // Row 2 was not converted, yet a double click reveals its source file: selection counts here,
    // not the tick.
    List().topLevelItem(1)->setSelected(true);
    dialog_->OnListDoubleClick();
    EXPECT_EQ(shown_, (std::vector<std::wstring>{L"reveal " + QString::fromStdString(output).toStdWString(),
                                                 L"open " + QString::fromStdString(output_).toStdWString(),
                                                 L"reveal " + QString::fromUtf8(slot.entry.group.paths[1]).toStdWString()}));
}

TEST_F(DlgConvertTest, BothChannelsToAviKeepTheNameAndASecondRunTakesTheNextOne) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 2);
    dialog_->SetFile(slot.entry);
    Sound().setCurrentIndex(1);
    Item<QRadioButton>(CDlgConvert::kAvi)->setChecked(true);
    // The order of the names matters. The first run's file is still in the folder when the second
    // starts with the same range, so the second must add "_1" instead of writing over it.
    for (const char* expected : {"H20160305-100000P1N110.avi", "H20160305-100000P1N110_1.avi"}) {
        ScopedMessageBoxAnswers answers({IDOK});
        dialog_->OnStartStop();
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_EQ(answers.Questions().front().text, T(11082));
        EXPECT_EQ(dialog_->OutputPath().toStdString(), output_ + expected);
    }
    const std::string output = output_ + "H20160305-100000P1N110.avi";
    EXPECT_EQ(ProbeConverted(output, "stream=codec_type"), "video\naudio\n");
    // The first eight characters are exactly "704,576" and its line end, the video stream's line;
    // what ffprobe prints for the audio stream is left out. Two channels share one picture that is
    // larger than the 352 by 288 of a single one.
    EXPECT_EQ(ProbeConverted(output, "stream=width,height").substr(0, 8), "704,576\n");
    const double seconds = std::stod(ProbeConverted(output, "format=duration"));
    // Compared with the length in milliseconds, not with the whole seconds in the pickers, because
    // an untouched range runs to the recording's last picture.
    EXPECT_NEAR(seconds, slot.entry.group.durationMs / 1000.0, 0.08);
}

TEST_F(DlgConvertTest, ARefusedOpenOrStartLeavesTheDialogIdleAndWritesNothing) {
    const std::string demoFolder = NewFolder("demo");
    ConvertDemoSlot slot = SearchConvertDemoSlot(demoFolder, 1);
    dialog_->SetFile(slot.entry);
    // The output folder is gone: the engine refuses the start.
    testsupport::RemoveTree(output_);
    {
        // A script per attempt, so front() is this attempt's message and not one from before.
        ScopedMessageBoxAnswers answers({IDOK});
        dialog_->OnStartStop();
        EXPECT_EQ(answers.Questions().front().text, T(11081));
        EXPECT_FALSE(dialog_->IsConverting());
        // The controls are locked for a running conversion, so a refused start has to leave them
        // usable again.
        EXPECT_TRUE(Item<QWidget>(CDlgConvert::kFrom)->isEnabled());
    }
    // A path over the engine's field is refused the same way.
    const std::string deep = NewFolder(std::string(250, 'd')) + "/";
    // 250 letters still fit the usual 255-byte limit for one name, so the folder itself can be
    // created; it is the full path of the output that gets too long.
    CSetting::GetInstance()->SetOutputPath(QString::fromStdString(deep));
    {
        ScopedMessageBoxAnswers answers({IDOK});
        dialog_->OnStartStop();
        EXPECT_EQ(answers.Questions().front().text, T(11081));
        EXPECT_FALSE(dialog_->IsConverting());
        EXPECT_TRUE(testsupport::FolderNames(deep).empty());
    }
    // The first file removed: the open fails.
    std::remove(slot.entry.group.paths[0]);
    ScopedMessageBoxAnswers answers({IDOK});
    dialog_->OnStartStop();
    EXPECT_EQ(answers.Questions().front().text, T(11081));
    EXPECT_FALSE(dialog_->IsConverting());
}

TEST_F(DlgConvertTest, KeysAndTheExitButtonWhileConverting) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 1);
    dialog_->SetFile(slot.entry);
    dialog_->show();
    {
        // Return would press a default button in a plain Qt dialog. Here it must neither close the
        // window nor start a conversion.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog_.get(), &enter);
        EXPECT_TRUE(dialog_->isVisible());
        EXPECT_FALSE(dialog_->IsConverting());
    }
    // The exit button asks: Cancel keeps converting, OK stops and hides.
    {
        // The answers are used in order: the first OnCancel gets Cancel, the second gets OK.
        ScopedMessageBoxAnswers answers({IDCANCEL, IDOK});
        dialog_->OnStartStop();
        ASSERT_TRUE(dialog_->IsConverting());
        dialog_->OnCancel();
        EXPECT_TRUE(dialog_->IsConverting());
        dialog_->OnCancel();
        EXPECT_FALSE(dialog_->IsConverting());
        EXPECT_FALSE(dialog_->isVisible());
        EXPECT_EQ(answers.Questions(), (std::vector<ScopedMessageBoxAnswers::Question>{{T(11084), MB_OKCANCEL},
                                                                                       {T(11084), MB_OKCANCEL}}));
        // Gives messages the stopped run may still have posted a chance to arrive before the
        // folder is checked. A stopped conversion leaves no file behind.
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_TRUE(OutputNames().empty());
    }
    // Esc hides without asking; the conversion still ends with its message.
    dialog_->show();
    ScopedMessageBoxAnswers answers({IDOK});
    // Also shows that the dialog can start again after a stopped run.
    dialog_->OnStartStop();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_.get(), &escape);
    EXPECT_FALSE(dialog_->isVisible());
    // Hiding the dialog does not stop the work: its messages are still handled while it is
    // invisible.
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(answers.Questions().front().text, T(11082));
}

// The conversion ends while "stop it?" is open on the screen: the question
// closes unanswered before the end's message shows, and the dialog stays
// open and idle.
TEST_F(DlgConvertTest, TheStopQuestionClosesWhenItsConversionEnds) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 1);
    dialog_->SetFile(slot.entry);
    dialog_->show();
    Texts asked;
    // Starts as true, so the test also fails if the end's message never comes and the value is
    // never set.
    bool questionOnScreenAtTheEnd = true;
    // Returns the message box now on the screen, or null. The cast on the last line gives both
    // returns the same type, which the lambda needs.
    const auto questionOnScreen = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = dynamic_cast<CDlgMsgTip*>(window); box != nullptr && box->isVisible()) return box;
        return static_cast<CDlgMsgTip*>(nullptr);
    };
    // Stands between the dialog and the real box: it notes every text, answers the end's message
    // itself and lets the stop question through to the screen.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const QString& text, UINT type) {
        asked.push_back(text);
        // Anything but the stop question is taken as the end's message. At that moment the
        // question must already be gone.
        if (text != T(11084)) {
            CDlgMsgTip* stale = questionOnScreen();
            questionOnScreenAtTheEnd = stale != nullptr;
            if (stale != nullptr) stale->reject();  // the test goes on to fail, not to wait
            return IDOK;
        }
        // The engine reports the end while the real box waits for the user.
        PostAppMessage(dialog_->Target(), WM_PLAYER_CONVERT_PROGRESS, WPARAM(1), LPARAM(0),
                       MakePayload<int>(dialog_->ProgressRun()));
        // The end was posted just before, so it is delivered by the event loop of the box opened
        // here. The box then closes through the dialog's handling of that end, without a click.
        return ShowMessageBoxDefault(text, type);
    });
    dialog_->OnStartStop();
    ASSERT_TRUE(dialog_->IsConverting());
    // Returns once the question has closed, so the end has been handled by the time the checks
    // below run.
    dialog_->OnCancel();
    // Put back before the checks, since the handler refers to this test's local variables.
    SetMessageBoxHandler(previous);
    // The order proves that the question came first and that the end was reported once.
    EXPECT_EQ(asked, (Texts{T(11084), T(11082)}));
    EXPECT_FALSE(questionOnScreenAtTheEnd);
    EXPECT_EQ(questionOnScreen(), nullptr);
    EXPECT_FALSE(dialog_->IsConverting());
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(Item<QProgressBar>(CDlgConvert::kProgress)->value(), 100);
}

TEST_F(DlgConvertTest, OnlyTheRunningConversionsMessagesCount) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 1);
    dialog_->SetFile(slot.entry);
    // Posts a progress message as the engine would and lets the dialog handle it. State 1 is the
    // end of a run; value 0 then means success and 1 failure. The run number says which conversion
    // it belongs to.
    auto post = [this](int state, int value, int run) {
        PostAppMessage(dialog_->Target(), WM_PLAYER_CONVERT_PROGRESS, WPARAM(state), LPARAM(value),
                       MakePayload<int>(run));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };
    // Idle: an end is ignored.
    post(1, 0, dialog_->ProgressRun());
    // A failure of this run ends it with 11094 and the bar at 0.
    {
        ScopedMessageBoxAnswers answers({IDOK});
        dialog_->OnStartStop();
        ASSERT_TRUE(dialog_->IsConverting());
        // Carries the current run's number, so it ends the conversion although the engine itself
        // reported no failure.
        post(1, 1, dialog_->ProgressRun());
        EXPECT_FALSE(dialog_->IsConverting());
        EXPECT_EQ(answers.Questions().front().text, T(11094));
        EXPECT_EQ(Item<QProgressBar>(CDlgConvert::kProgress)->value(), 0);
    }
    // An earlier run's failure arriving during a new run is dropped.
    ScopedMessageBoxAnswers answers({IDOK});
    dialog_->OnStartStop();
    // The number before the current one belongs to the run that failed above. With the current
    // number this same message would end the new conversion with 11094.
    post(1, 1, dialog_->ProgressRun() - 1);
    EXPECT_TRUE(answers.Questions().empty());
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(answers.Questions().front().text, T(11082));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

TEST_F(DlgConvertTest, TheStoredColourReachesTheEngineOnlyWhenConversionTakesIt) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 1);
    dialog_->SetFile(slot.entry);
    SetRange(QTime(10, 0, 0), QTime(10, 0, 1));
    // The setting is also the expected number of calls: 1 gives one call that sets the colour, 0
    // gives none.
    for (int videoConvert : {1, 0}) {
        CSetting::GetInstance()->SetVideoConvert(videoConvert);
        // A recorder for each round, so the calls of the first are not counted in the second.
        workspacetest::RecordingConvertEngine engine;
        ScopedMessageBoxAnswers answers({IDOK});
        dialog_->OnStartStop();
        ASSERT_TRUE(WaitForTheEnd());
        const std::vector<std::string> calls = engine.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "AVPLAY_SetConvertVideoParam"), videoConvert);
    }
}

TEST_F(DlgConvertTest, TheTickedRowsGoToTheEngineInListOrderWithTheChosenSound) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 4);
    // An arbitrary value, chosen only to be recognised again among the arguments of the open.
    CSetting::GetInstance()->SetMaxIFrame(37);
    dialog_->SetFile(slot.entry);
    List().topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    List().topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    Sound().setCurrentIndex(1);
    // With rows 2 and 4 unticked the sound list holds channels 0 and 2, so index 1 carries channel
    // 2.
    ASSERT_EQ(Sound().currentData().toInt(), 2);
    SetRange(QTime(10, 0, 0), QTime(10, 0, 1));
    ConvertEngineCalls& calls = ConvertEngine();
    // Kept so that the table can be put back; it is shared by whatever calls the engine
    // afterwards.
    const auto realOpen = calls.openConvert;
    calls.openConvert = &KeepConvertOpenArguments;
    ScopedMessageBoxAnswers answers({IDOK});
    dialog_->OnStartStop();
    // Can be put back while the conversion still runs, because the open happens inside
    // OnStartStop.
    calls.openConvert = realOpen;
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(g_convertOpen.paths,
              (std::vector<std::string>{slot.entry.group.paths[0], slot.entry.group.paths[2]}));
    // The channels keep their numbers from the recording and are not renumbered: 0 and 2, not 0
    // and 1.
    EXPECT_EQ(g_convertOpen.channels, (std::vector<int>{0, 2}));
    EXPECT_EQ(g_convertOpen.count, 2);
    EXPECT_EQ(g_convertOpen.multiChannel, 1);
    // The sound is named by its position among the files handed over, not by its channel: channel
    // 2 is the second of them, hence 1. Passing 2 would point past the two files.
    EXPECT_EQ(g_convertOpen.soundIndex, 1);
    EXPECT_EQ(g_convertOpen.maxIFrame, 37);
    // The check of the first file named the plug-in, though the main window gave nothing.
    EXPECT_STRNE(g_convertOpen.plugIn, "");
    EXPECT_EQ(List().topLevelItem(0)->text(1), "352 X 288");
    // The third row is the second file handed over, so its size has to find its way back to the
    // row it came from. The unticked row between them stays empty.
    EXPECT_EQ(List().topLevelItem(2)->text(1), "352 X 288");
    EXPECT_EQ(List().topLevelItem(1)->text(1), "");
}

// The group has two files and just the last is protected, so a prompt appears although the first
// file needs no key.
TEST_F(DlgConvertTest, AProtectedCopyConvertsWithTheTypedKeyAndACancelledPromptSaysNothing) {
    playbacktest::GroupOptions options;
    options.count = 2;
    options.frameCount = 50;
    options.protectLast = true;
    const playbacktest::PlaybackGroup group = playbacktest::WritePlaybackGroup(NewFolder("protected"), options);
    RecordFileEntry entry{};
    // Builds the entry by hand from the written group instead of searching for it. The copy takes
    // the size of the entry's arrays, so the group's arrays must be at least as large.
    std::memcpy(entry.group.paths, group.paths, sizeof entry.group.paths);
    std::memcpy(entry.group.channel, group.channels, sizeof entry.group.channel);
    entry.group.count = uint32_t(group.count);
    entry.group.start = group.start;
    entry.group.durationMs = uint32_t(group.durationMs);
    // Replaces the empty parameter from SetUp with the one that belongs to this group.
    dialog_->SetMainWnd(nullptr, [&group] { return group.param; });
    dialog_->SetFile(entry);
    SetRange(QTime(group.start.wHour, group.start.wMinute, group.start.wSecond),
             QTime(group.start.wHour, group.start.wMinute, group.start.wSecond).addSecs(1));
    {
        // An empty answer presses Cancel.
        ConvertPromptAnswers prompts({QString()});
        // No answers are scripted because no message may come up: the operator cancelled and needs
        // no error.
        ScopedMessageBoxAnswers answers;
        dialog_->OnStartStop();
        EXPECT_EQ(prompts.Shown(), 1);
        EXPECT_FALSE(dialog_->IsConverting());
        EXPECT_TRUE(answers.Questions().empty());
    }
    ConvertPromptAnswers prompts({QString::fromLatin1(playbacktest::kGroupKey)});
    ScopedMessageBoxAnswers answers({IDOK});
    dialog_->OnStartStop();
    ASSERT_TRUE(dialog_->IsConverting());
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(answers.Questions().front().text, T(11082));
    // One file after two attempts: the cancelled one wrote nothing.
    EXPECT_EQ(OutputNames().size(), 1u);
}

TEST_F(DlgConvertTest, ARangeOfNoLengthConvertsWithTheBarAtZeroUntilTheEnd) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 1);
    dialog_->SetFile(slot.entry);
    // Start and end are the same second, which is a valid range and not a wrong one.
    SetRange(QTime(10, 0, 3), QTime(10, 0, 3));
    std::vector<int> positions;
    QObject::connect(Item<QProgressBar>(CDlgConvert::kProgress), &QProgressBar::valueChanged,
                     [&](int value) { positions.push_back(value); });
    ScopedMessageBoxAnswers answers({IDOK});
    dialog_->OnStartStop();
    ASSERT_TRUE(dialog_->IsConverting());
    ASSERT_TRUE(WaitForTheEnd());
    EXPECT_EQ(answers.Questions().front().text, T(11082));
    // The bar signals changes alone, so staying at 0 adds no entry. The single 100 shows that no
    // step between was reported and that the end still fills the bar.
    EXPECT_EQ(positions, std::vector<int>{100});
}

// The pickers count whole seconds; a range that ends at the recording's end
// (its whole seconds) still reaches its last picture, any other end is the
// whole second. 25 pictures a second, key pictures at 0 and 4 s.
TEST_F(DlgConvertTest, ARangeToTheRecordingsEndReachesItsLastPicture) {
    struct RangeCase {
        const char* family;
        int recorded;  // pictures: 240 are 9.6 s, 15 are 0.6 s
        int fromSecond;
        int toSecond;  // -1: the recording's end as the "to" picker shows it
        int pictures;
    };
    // At 25 pictures a second a start at 4 s skips 100 of 240, leaving 140, and an end at 4 s
    // keeps 100. For 240 pictures the picker shows an end 9 s after the start; stopping there
    // would give 225 instead of 240. For 15 pictures it shows the start itself, yet all 15 are
    // expected.
    const RangeCase ranges[] = {{"avi", 240, 0, -1, 240}, {"avi", 240, 4, -1, 140}, {"avi", 240, 0, 4, 100},
                                {"avi", 15, 0, -1, 15},   {"264", 240, 0, -1, 240}, {"264", 240, 4, -1, 140},
                                {"264", 240, 0, 4, 100},  {"264", 15, 0, -1, 15}};
    // Keyed by family and picture count, so the eight cases share four recordings, written when
    // first needed.
    std::map<std::string, RecordFileEntry> recordings;
    for (const RangeCase& range : ranges) {
        const std::string name = range.family + std::to_string(range.recorded);
        SCOPED_TRACE(name + " from " + std::to_string(range.fromSecond) + " to " + std::to_string(range.toSecond));
        if (!recordings.count(name))
            recordings[name] = toolstest::OpenedRecordingOf(NewFolder(name), range.family, range.recorded);
        dialog_->SetFile(recordings[name]);
        // Read right after SetFile, which resets the pickers the case before had changed.
        const QTime start = Item<QDateTimeEdit>(CDlgConvert::kFrom)->time();
        const QTime shownEnd = Item<QDateTimeEdit>(CDlgConvert::kTo)->time();
        SetRange(start.addSecs(range.fromSecond), range.toSecond < 0 ? shownEnd : start.addSecs(range.toSecond));
        ScopedMessageBoxAnswers answers({IDOK});
        dialog_->OnStartStop();
        ASSERT_TRUE(WaitForTheEnd());
        EXPECT_EQ(answers.Questions().front().text, T(11082));
        EXPECT_EQ(toolstest::ProbedPictures(dialog_->OutputPath().toStdString()), range.pictures);
    }
}

TEST_F(DlgConvertTest, TheFolderButtonStoresThePickedFolderWithItsSeparator) {
    // An absolute path without a slash at its end, so the checks below can tell that the dialog
    // added one.
    const QString pick = QDir(QString::fromStdString(NewFolder("picked"))).absolutePath();
    // OnChangeFolder does not return while its picker is open, so the choice is queued beforehand
    // and runs in the picker's event loop.
    QTimer::singleShot(0, [pick] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->setDirectory(pick);
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual and
        // still reaches the picker's own version.
        static_cast<QDialog*>(picker)->accept();
    });
    dialog_->OnChangeFolder();
    EXPECT_EQ(Item<QLineEdit>(CDlgConvert::kOutputFolder)->text(), pick + "/");
    EXPECT_EQ(CSetting::GetInstance()->GetOutputPath(), pick + "/");
    // Without a target the reveal button does nothing.
    dialog_->OnOpenTarget();
    // Nothing was converted in this test, so there is no file to reveal and the recorder stays
    // empty.
    EXPECT_TRUE(shown_.empty());
}

TEST_F(DlgConvertTest, TheDialogAsTheOperatorSeesIt) {
    ConvertDemoSlot slot = SearchConvertDemoSlot(NewFolder("demo"), 3);
    dialog_->SetFile(slot.entry);
    dialog_->show();
    // Renders the dialog and its children into an image. The layout check below runs in any case;
    // the image is saved only if UI_GRAB_DIR is set.
    const QImage picture = dialog_->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Every control lies inside the dialog, below its title bar.
    for (QWidget* child : dialog_->findChildren<QWidget*>())
        if (child->isVisibleTo(dialog_.get()) && child->parentWidget() == dialog_.get())
            EXPECT_TRUE(dialog_->rect().contains(child->geometry())) << child->metaObject()->className();
    if (qEnvironmentVariableIsSet("UI_GRAB_DIR"))
        picture.save(qEnvironmentVariable("UI_GRAB_DIR") + "/convert_dialog.png");
}

}  // namespace
