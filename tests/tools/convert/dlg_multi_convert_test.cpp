// The batch conversion dialog over the real scheduler and the real converter
// on demo recordings (the scripted fake_converter stands in for converters
// that hang, fail or crash): rows, cell kinds and edit rules,
// check-all, whole batches with their end texts, progress texts, a protected
// group, Browse and Open, combine mode over the real engine, and the
// program's two entries.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/language.h"
#include "app/setting.h"
#include "foundation/shell_helpers.h"
#include "platform/core/folders.h"
#include "program/batch_conversion_connection.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/tool_run.h"
#include "tests/support/wait_until.h"
#include "tests/tools/tools_test_support.h"
#include "tests/workspace/recording_convert_engine.h"
#include "tests/workspace/workspace_test_support.h"
#include "tools/convert/convert_output_name.h"
#include "tools/convert/dlg_multi_convert.h"
#include "tools/files/player_file_panel_views.h"
#include "ui/skin/cx_text_button.h"
#include "ui/lists/report_list_model.h"
#include "ui/lists/super_list.h"
#include "workspace/wall/dlg_video.h"
#include "workspace/window/lumbra_dlg.h"
#include "workspace/engine/play_engine.h"

namespace {

using testsupport::ScopedMessageBoxAnswers;
using toolstest::T;

// Directory comes from the CORVANE_BIN_DIR compile-time macro. This is the default converter of
// Dialog(), so a test that names no other one runs real conversions and can probe the files they
// leave.
const std::string kBatchConverter = std::string(CORVANE_BIN_DIR) + "/TarvikConvert";
// The converter's copy beside this program and the test module.
const std::string kModuleFolderConverter = core::ProgramFolder() + "TarvikConvert";
// The scripted stand-in (fake_converter.cpp), beside this program.
const std::string kFakeConverter = core::ProgramFolder() + "fake_converter";

// The dialog's timers, posted reports and end boxes are all handled on this thread, so Qt events
// are processed before each look at the condition. A plain wait would block the very events it
// waits for. Callers wrap the result in ASSERT_TRUE, so a batch that never ends stops the test at
// that point.
bool PumpUntilBatch(const std::function<bool()>& condition) {
    return testsupport::WaitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// The cast is unchecked: `id` must name a control that really is a CCxTextButton. Other controls
// are cast to their own Qt types where they are used.
QString ButtonText(CDlgMultiConvert& dialog, int id) {
    return static_cast<CCxTextButton*>(dialog.Control(id))->Caption();
}

// Each test gets an output folder of its own and builds its dialog through Dialog() or
// CombineDialog() over groups from DemoGroup(). What the dialog did is then read from its list,
// from the recorded message boxes and from the files in the output folder.
class MultiConvertTest : public toolstest::ToolsTest {
protected:
    // Combining runs in this process, on the engine the program starts with.
    static void SetUpTestSuite() { InitPlayEngine(); }
    // Paired with the InitPlayEngine() above: the engine is brought up once for the whole suite
    // and not for each test, so tests that replace engine functions share one process-wide engine
    // with the rest.
    static void TearDownTestSuite() { UninitPlayEngine(); }

    // The setting must be written before a dialog is created, because the dialog's folder field
    // starts out with it. `output_` keeps its trailing slash since file names are appended to it
    // directly.
    void SetUp() override {
        ToolsTest::SetUp();
        output_ = NewFolder("out") + "/";
        CSetting::GetInstance()->SetOutputPath(QString::fromStdString(output_));
    }

    // A two-channel demo group of `seconds` from 10:00:00 on 2016-03-05.
    RecordFileEntry DemoGroup(int seconds = 3) {
        // The recordings are written at the first call of a test, and `day_` then marks them as
        // present. All later groups of that test point at the same two files, which is why their
        // outputs collide on one base name and get "_1", "_2" and so on.
        if (day_.empty()) {
            demo::DemoOptions options;
            options.channels = 2;
            options.slotCount = 1;
            options.slotSeconds = 3;
            std::string error;
            const std::string root = NewFolder("demo");
            EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
            day_ = root + "/2016-03-05/";
        }
        // Value-initialised, so the positions past the two filled below stay zero with empty
        // paths.
        RecordFileEntry entry{};
        const char* names[2] = {"H20160305-100000P1N110.264", "H20160305-100000P1N210.264"};
        for (int p = 0; p < 2; ++p) {
            std::snprintf(entry.group.paths[p], sizeof entry.group.paths[p], "%s%s", day_.c_str(), names[p]);
            entry.group.channel[p] = p;
        }
        entry.group.count = 2;
        // SYSTEMTIME has the day of the week between month and day: 2016, 3, 6, 5 is Saturday the
        // 5th of March, not the 6th.
        entry.group.start = SYSTEMTIME{2016, 3, 6, 5, 10, 0, 0, 0};
        // `seconds` changes only the stated duration. The files behind the group stay 3 s long, so
        // DemoGroup(8) and DemoGroup(0) suit tests of displayed numbers rather than tests of
        // converted length.
        entry.group.durationMs = uint32_t(seconds) * 1000;
        return entry;
    }

    // The mode, the entries, the places and the parameter source are all set before Create(),
    // which builds the rows from them. The caller owns the dialog, and a failed Create() is
    // recorded as a test failure without stopping the test.
    std::unique_ptr<CDlgMultiConvert> Dialog(const std::map<int, RecordFileEntry>& groups,
                                             const std::string& converter = kBatchConverter, bool combine = false) {
        auto dialog = std::make_unique<CDlgMultiConvert>(nullptr, converter);
        dialog->SetCombineMode(combine);
        // A std::map is walked by ascending key, so the dialog receives its groups in key order
        // whatever order the test lists them in.
        for (const auto& [key, entry] : groups) dialog->AddFileEntry(key, entry);
        // Two conversions may run at once. Tests with three or more groups rely on this number:
        // the third group has to wait until one of the first two has ended.
        dialog->SetPlaces(2);
        dialog->SetOpenParamSource([] {
            PlayOpenParam param{};
            std::strcpy(param.moduleName, "avsrc_multi.so");
            return param;
        });
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }

    // The stand-in converter, hanging for every output a batch of demo groups names.
    std::string HangingConverter() {
        std::ofstream(output_ + "fake_converter.script")
            << "H20160305-100000P1N110.mp4 hang\nH20160305-100000P1N110_1.mp4 hang\n";
        return kFakeConverter;
    }

    std::unique_ptr<CDlgMultiConvert> CombineDialog(const std::map<int, RecordFileEntry>& groups) {
        return Dialog(groups, kBatchConverter, true);
    }

    // The files of the output folder.
    std::set<std::string> Outputs() const {
        // A set, because a directory iterator gives its entries in no fixed order. Stray files
        // show up as well, so comparing the whole set also proves that nothing else was left
        // behind.
        std::set<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(output_)) names.insert(file.path().filename());
        return names;
    }

    // The ffprobe options reduce its output to the bare duration in seconds. Empty output gives
    // -1, which keeps std::stod from throwing and cannot pass for a real length in the callers'
    // comparisons.
    double SecondsOf(const std::string& name) const {
        const testsupport::ToolOutput probe = testsupport::RunTool(
            {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", output_ + name});
        EXPECT_EQ(probe.exitCode, 0) << name << ": " << probe.err;
        return probe.out.empty() ? -1 : std::stod(probe.out);
    }

    std::string output_;
    std::string day_;
};

TEST_F(MultiConvertTest, RowsPerChannelInKeyOrderWithTheirCellKindsAndControls) {
    RecordFileEntry midnight = DemoGroup();
    midnight.group.start.wHour = 23;
    midnight.group.start.wMinute = 59;
    // 3,725,000 ms is 1 h 2 min 5 s. Added to 23:59:00 it ends at 01:01:05 on the following day,
    // so the rows below also cover a range that crosses midnight.
    midnight.group.durationMs = 3725000;
    auto dialog = Dialog({{7, midnight}, {3, DemoGroup()}});
    EXPECT_EQ(CDlgMultiConvert::LatestInstance(), dialog.get());
    // One context per group, each with a conversion handle of its own that is never opened.
    const ConvertTaskContext* three = dialog->TaskContextOf(3);
    const ConvertTaskContext* seven = dialog->TaskContextOf(7);
    ASSERT_TRUE(three != nullptr && seven != nullptr);
    EXPECT_EQ(three->key, 3);
    EXPECT_EQ(seven->dialog, dialog.get());
    ASSERT_TRUE(three->convertor != nullptr && seven->convertor != nullptr);
    EXPECT_NE(three->convertor, seven->convertor);
    EXPECT_FALSE(three->convertor->IsOpen());
    // No group was added under key 4, and the lookup answers with null instead of creating a
    // context.
    EXPECT_EQ(dialog->TaskContextOf(4), nullptr);
    CSuperList& list = *dialog->List();
    ASSERT_EQ(list.GetItemCount(), 4);
    // Group names count from one: key 3 reads "Group4" and key 7 "Group8". The sound and format
    // cells, the last two of each line, are filled only in a group's first row because they hold
    // for the whole group.
    const std::vector<std::vector<QString>> rows = {
        {"Group4", " 1", "00:00:03", "2016-03-05 10:00:00 - 10:00:03", "10:00:00", "10:00:03", T(10004) + " 1", "MP4"},
        {"Group4", " 2", "00:00:03", "2016-03-05 10:00:00 - 10:00:03", "10:00:00", "10:00:03", "", ""},
        {"Group8", " 1", "01:02:05", "2016-03-05 23:59:00 - 01:01:05", "23:59:00", "01:01:05", T(10004) + " 1", "MP4"},
        {"Group8", " 2", "01:02:05", "2016-03-05 23:59:00 - 01:01:05", "23:59:00", "01:01:05", "", ""}};
    const int columns[] = {0, 1, 3, 4, 5, 6, 7, 9};
    // A row's item data is key * 1000 + position, so position 1 of key 7 is 7001. This ties a row
    // to its group independently of its place in the list.
    const intptr_t itemData[] = {3000, 3001, 7000, 7001};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 8; ++c) EXPECT_EQ(list.GetItemText(r, columns[c]), rows[r][c]) << r << "/" << columns[c];
        // Column 2 holds the full path. Both groups point at the same two demo files, so the paths
        // of `midnight` serve for all four rows, with r % 2 as the position.
        EXPECT_EQ(list.GetItemText(r, 2).toStdString(), midnight.group.paths[r % 2]);
        EXPECT_EQ(list.Model()->ItemData(r), itemData[r]);
        EXPECT_TRUE(list.GetCheck(r));
    }

    struct Kind {
        int row, column, kind;
    };
    // Time cells are kind 3 in both rows of a group. Sound (2) and format (4) count only in its
    // first row; the second row answers 5 there, as do the path and progress cells. Row 4 is one
    // past the end and row -1 lies before the start, and both must give 5 as well.
    for (const Kind& k : {Kind{0, 7, 2}, Kind{0, 9, 4}, Kind{1, 7, 5}, Kind{1, 9, 5}, Kind{0, 5, 3}, Kind{1, 6, 3},
                          Kind{2, 7, 2}, Kind{0, 2, 5}, Kind{0, 8, 5}, Kind{4, 5, 5}, Kind{-1, 5, 5}}) {
        EXPECT_EQ(dialog->GetCellKind(k.row, k.column), k.kind) << k.row << "/" << k.column;
        // The list must report the same kind as the dialog, since the list is what opens the
        // editor after a click.
        EXPECT_EQ(list.editorKind(k.row, k.column), k.kind);
    }
    // A click on a sound cell offers the channels of that group only.
    dialog->show();
    // Row 2 is the first row of key 7. Two entries show that the channels of key 3 are not mixed
    // in.
    list.OnClick(2, 7);
    ASSERT_EQ(list.ComboEntries().size(), 2);
    EXPECT_TRUE(list.ComboEntries()[0].endsWith(" 1"));
    EXPECT_TRUE(list.ComboEntries()[1].endsWith(" 2"));

    for (auto [id, shown] : {std::pair{CDlgMultiConvert::kProgress, false}, {CDlgMultiConvert::kListCheck, true},
                             {CDlgMultiConvert::kHiddenCheck, false}, {CDlgMultiConvert::kCheckAll, true},
                             {CDlgMultiConvert::kDescription, false}, {CDlgMultiConvert::kMute, false}})
        EXPECT_EQ(!dialog->Control(id)->isHidden(), shown) << id;
    EXPECT_EQ(static_cast<QLineEdit*>(dialog->Control(CDlgMultiConvert::kOutputFolder))->text().toStdString(), output_);
    EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11059));
    EXPECT_EQ(dialog->windowTitle(), T(11004));

    const QImage picture = dialog->grab().toImage();
    EXPECT_EQ(picture.size(), dialog->size());
    picture.save(QString::fromStdString(root_ + "/multi_convert.png"));

    // Grid lines along each cell's right and bottom edge.
    const QImage cells = list.viewport()->grab().toImage();
    const QRect cell = list.visualRect(list.Model()->index(1, 3));
    // The reference colour is taken from the picture itself, so the test does not depend on the
    // skin's exact grid colour. The point two pixels inside the corner must differ from it, or a
    // cell painted in one flat colour would pass.
    const QColor right = cells.pixelColor(cell.right(), cell.center().y());
    EXPECT_EQ(cells.pixelColor(cell.center().x(), cell.bottom()), right);
    EXPECT_NE(cells.pixelColor(cell.right() - 2, cell.bottom() - 2), right);
}

// A long path must not push the progress column out of sight: at the
// dialog's size the progress cells lie inside the list, in every language
// shipped, the path keeping at least its template width.
TEST_F(MultiConvertTest, TheProgressColumnIsSeenWithoutScrollingInEveryLanguage) {
    // The long paths need not exist on disk: no batch is started here, and only the width of their
    // text in the list matters.
    RecordFileEntry deep = DemoGroup();
    const std::string folder = "/media/operator/recorder-disk-2016/vehicle-0042/2016-03-05/channel-recordings/"
                               "second-half-of-the-day/archive-copy/";
    for (int p = 0; p < 2; ++p)
        std::snprintf(deep.group.paths[p], sizeof deep.group.paths[p], "%sH20160305-100000P1N%d10.264", folder.c_str(),
                      p + 1);
    const QDir languages(QString::fromStdString(core::ProgramFolder() + "Language"));
    const QStringList files = languages.entryList(QDir::Files);
    // Without a lower bound a missing or empty Language folder would let the loop below run zero
    // times and the test pass without checking anything.
    ASSERT_GE(files.size(), 6);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // The language is switched before the dialog is built, so that its captions and column
        // headers are created in that language.
        ASSERT_TRUE(CLanguage::GetInstance()->SetLanguageFile(languages.filePath(file)));
        for (const bool longPath : {false, true}) {
            auto dialog = Dialog({{3, longPath ? deep : DemoGroup()}});
            dialog->show();
            // A window that was never shown has not been laid out, so cell positions are read only
            // once it is exposed.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            CSuperList& list = *dialog->List();
            const QRect progress = list.visualRect(list.Model()->index(0, 8));
            // visualRect gives viewport coordinates, so a column that can be reached only by
            // scrolling ends beyond the viewport's right edge and fails the containment check.
            EXPECT_TRUE(list.viewport()->rect().contains(progress))
                << (longPath ? "long path: " : "") << "progress cell at " << progress.x() << " width "
                << progress.width() << " in a viewport " << list.viewport()->width() << " wide";
            // The path keeps at least its place in the template.
            EXPECT_GE(list.columnWidth(2), 100);
        }
    }
}

TEST_F(MultiConvertTest, TimeCellsAcceptOnlyTheRecordingsRangeAndCopyToTheirGroup) {
    RecordFileEntry midnight = DemoGroup();
    midnight.group.start.wHour = 23;
    midnight.group.start.wMinute = 59;
    // 120 s from 23:59:00 end at 00:01:00, so for this group 00:00:30 lies later than 23:59:00
    // although it is the smaller clock time.
    midnight.group.durationMs = 120000;
    auto dialog = Dialog({{0, DemoGroup()}, {1, midnight}});
    CSuperList& list = *dialog->List();
    struct Edit {
        int row, column;
        QString text;
        QString expected;   // the edited cell afterwards
        bool copied;        // into the group's other row, column 8 emptied
    };
    // The edits run in order on one dialog, so each starts from what the earlier ones left. A
    // start may equal the recording's start but not its end, and an end the reverse: for 10:00:00
    // to 10:00:03, a start of 10:00:03 and an end of 10:00:00 are both refused. A refused cell
    // returns to the recording's own bound, not to its last accepted text: row 2 goes back to
    // 23:59:00 although 00:00:59 was copied there just before.
    const Edit edits[] = {
        {1, 5, "10:00:01", "10:00:01", true},  {0, 5, "10:00:00", "10:00:00", true},
        {0, 5, "09:59:59", "10:00:00", false}, {0, 5, "10:00:03", "10:00:00", false},
        {0, 6, "10:00:00", "10:00:03", false}, {0, 6, "10:00:03", "10:00:03", true},
        {0, 6, "10:00:04", "10:00:03", false}, {1, 6, "10:00:02", "10:00:02", true},
        {2, 6, "00:00:30", "00:00:30", true},  {3, 5, "00:00:59", "00:00:59", true},
        {2, 5, "00:01:00", "23:59:00", false}, {2, 5, "garbage", "23:59:00", false},
    };
    for (const Edit& edit : edits) {
        // Each group has exactly two rows here, starting at an even index, so flipping the lowest
        // bit gives the partner: 0 and 1, 2 and 3.
        const int other = edit.row ^ 1;
        // "50.00%" and "--" are markers. If the progress cell still shows the first, the edit did
        // not reset it; if the partner still shows the second, nothing was copied over.
        list.SetItemText(edit.row, 8, "50.00%");
        list.SetItemText(other, edit.column, "--");
        list.SetItemText(edit.row, edit.column, edit.text);
        // Stands in for the list's editor: the new text is already in the cell when the dialog is
        // told, so the dialog has to judge and, if need be, put back what it reads there.
        dialog->OnCellEditDone(edit.row, edit.column, CDlgMultiConvert::kTimeEditor);
        EXPECT_EQ(list.GetItemText(edit.row, edit.column), edit.expected) << edit.text.toStdString();
        EXPECT_EQ(list.GetItemText(other, edit.column), edit.copied ? edit.expected : "--") << edit.text.toStdString();
        EXPECT_EQ(list.GetItemText(edit.row, 8), edit.copied ? "" : "50.00%") << edit.text.toStdString();
    }
    // A drop-down's edit empties only the row's progress.
    list.SetItemText(0, 8, "100%");
    dialog->OnCellEditDone(0, 9, CDlgMultiConvert::kFormatChoice);
    EXPECT_EQ(list.GetItemText(0, 8), "");
}

TEST_F(MultiConvertTest, CheckAllFollowsTheBoxAndABatchWithNothingCheckedStaysIdle) {
    auto dialog = Dialog({{0, DemoGroup()}, {1, DemoGroup()}});
    auto* box = static_cast<QCheckBox*>(dialog->Control(CDlgMultiConvert::kCheckAll));
    // All rows start checked and the box with them, so the first click clears everything and the
    // second one sets it again.
    box->click();
    for (int r = 0; r < 4; ++r) EXPECT_FALSE(dialog->List()->GetCheck(r));
    {
        // The answers must be in place before OnOK(), because the box opens inside that call. For
        // the same reason the question can be read right afterwards without pumping events.
        ScopedMessageBoxAnswers answers({IDOK});
        dialog->OnOK();
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].text, T(11088));
    }
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11059));
    box->click();
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(dialog->List()->GetCheck(r));
}

TEST_F(MultiConvertTest, ABatchConvertsEveryCheckedGroupEndsWith11082AndRestarts) {
    auto dialog = Dialog({{0, DemoGroup()}, {1, DemoGroup()}, {2, DemoGroup()}});
    CSuperList& list = *dialog->List();
    list.SetCheck(4, false);  // group 3 left out, counted as finished
    list.SetCheck(5, false);
    // Row 2 is the first row of the second group, the one that carries the format. The choice
    // therefore holds for both of its channels.
    list.SetItemText(2, 9, "AVI");
    // The second round runs on the same dialog over the files of the first. It shows that the
    // controls come back to a startable state and that an existing output is never overwritten but
    // gets the next free name.
    for (int batch = 0; batch < 2; ++batch) {
        ScopedMessageBoxAnswers answers({IDOK});
        dialog->OnOK();
        ASSERT_TRUE(dialog->IsRunning());
        EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11060));
        for (int id : {CDlgMultiConvert::kOutputFolder, CDlgMultiConvert::kBrowse, CDlgMultiConvert::kOpen,
                       CDlgMultiConvert::kListCheck})
            EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
        // The end box is the last thing a batch does, so its recorded question serves as the
        // signal that the batch is over. The checks after it can then rely on the finished state.
        ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
        EXPECT_EQ(answers.Questions()[0].text, T(11082));
        EXPECT_FALSE(dialog->IsRunning());
        EXPECT_FALSE(dialog->StatusTimerActive());
        EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11059));
        EXPECT_TRUE(dialog->Control(CDlgMultiConvert::kBrowse)->isEnabled());
        EXPECT_EQ(list.GetItemText(0, 8), "100%");
        EXPECT_EQ(list.GetItemText(2, 8), "100%");
        // The unchecked group counts towards the end of the batch but is not converted, so its
        // progress cell must stay empty rather than read "100%".
        EXPECT_EQ(list.GetItemText(4, 8), "");
    }
    // Two batches of one MP4 and one AVI with one base name each.
    std::set<std::string> outputs;
    for (const auto& file : std::filesystem::directory_iterator(output_)) outputs.insert(file.path().filename());
    EXPECT_EQ(outputs, (std::set<std::string>{"H20160305-100000P1N110.mp4", "H20160305-100000P1N110_1.mp4",
                                              "H20160305-100000P1N110.avi", "H20160305-100000P1N110_1.avi"}));
}

// The time cells count whole seconds; a group whose end cell is the
// recording's end still converts to its last picture, any other end to the
// whole second. 9.6 s of 25 pictures a second, key pictures at 0 and 4 s.
TEST_F(MultiConvertTest, AGroupToTheRecordingsEndReachesItsLastPicture) {
    for (const char* family : {"avi", "264"}) {
        SCOPED_TRACE(family);
        const RecordFileEntry entry =
            toolstest::OpenedRecordingOf(NewFolder(std::string("uneven_") + family), family, 240);
        // One row a group: 0 whole, 1 from 4 s to the end, 2 from the start to 4 s.
        auto dialog = Dialog({{0, entry}, {1, entry}, {2, entry}});
        CSuperList& list = *dialog->List();
        // Taken from the row's own start cell, so the edit lands exactly 4 s into the recording
        // whatever time of day it starts at. That is also where the second key picture lies.
        const QString fourSeconds =
            QTime::fromString(list.GetItemText(0, 5), "HH:mm:ss").addSecs(4).toString("HH:mm:ss");
        list.SetItemText(1, 5, fourSeconds);
        list.SetItemText(2, 6, fourSeconds);
        ScopedMessageBoxAnswers answers({IDOK});
        dialog->OnOK();
        ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
        EXPECT_EQ(answers.Questions()[0].text, T(11082));
        const std::string base = output_ + ConversionBaseName(entry.group.paths[0]);
        // 9.6 s at 25 pictures a second are 240. From 4 s on, 240 - 100 = 140 remain, and from the
        // start to 4 s there are 100. An end cut to the whole second 9 would give 225 and 125 for
        // the first two. All three groups share one base name, so the suffix follows the order of
        // the groups.
        EXPECT_EQ(toolstest::ProbedPictures(base + ".mp4"), 240);
        EXPECT_EQ(toolstest::ProbedPictures(base + "_1.mp4"), 140);
        EXPECT_EQ(toolstest::ProbedPictures(base + "_2.mp4"), 100);
    }
}

TEST_F(MultiConvertTest, AFailedGroupReads11094AndTheBatchEndsWithIt) {
    // Nothing exists at this path, so no converter can start. The group must still be counted as
    // ended, or the batch would never reach its end box.
    auto dialog = Dialog({{0, DemoGroup()}}, root_ + "/no-such-converter");
    ScopedMessageBoxAnswers answers({IDOK});
    dialog->OnOK();
    ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
    EXPECT_EQ(answers.Questions()[0].text, T(11094));
    EXPECT_EQ(dialog->List()->GetItemText(0, 8), T(11094));
    EXPECT_FALSE(dialog->IsRunning());
}

TEST_F(MultiConvertTest, ProgressReadsAShareOfTheWholeRecordingCappedAndStaleReportsAreDropped) {
    auto dialog = Dialog({{0, DemoGroup(8)}, {1, DemoGroup(0)}}, HangingConverter());
    dialog->OnOK();
    ASSERT_TRUE(dialog->IsRunning());
    // Both groups are handed out at once: the status poll takes over.
    EXPECT_TRUE(PumpUntilBatch([&] { return dialog->StatusTimerActive(); }));
    CSuperList& list = *dialog->List();
    // Posts a report in the form the dialog receives from a running task, with the batch number
    // under the test's control. sendPostedEvents delivers it at once, so the cell can be read in
    // the next statement.
    auto report = [&](int key, int value, int batch) {
        PostAppMessage(dialog->Target(), CDlgMultiConvert::WM_CONVERT_TASK_REPORT, 0, value,
                       MakePayload<ConvertTaskReport>(ConvertTaskReport{batch, key, false}));
        QCoreApplication::sendPostedEvents(dialog.get());
    };
    struct Progress {
        int key, value, row;
        QString text;
    };
    // The value is the position in milliseconds: 1000 of 8000 is 12.50%, and 100000 is capped at
    // 100.00%. Key 1 has a duration of zero, where the share must read 0.00% instead of dividing
    // by it.
    for (const Progress& p : {Progress{0, 1000, 0, "12.50%"}, Progress{0, 100000, 0, "100.00%"},
                              Progress{1, 500, 2, "0.00%"}}) {
        report(p.key, p.value, dialog->CurrentBatch());
        EXPECT_EQ(list.GetItemText(p.row, 8), p.text) << p.value;
    }
    // Carries the number of the batch before this one. Had it been accepted, the cell would read
    // 25.00% (2000 of 8000).
    report(0, 2000, dialog->CurrentBatch() - 1);
    EXPECT_EQ(list.GetItemText(0, 8), "100.00%");

    // Cancel stops the hanging converters and closes the dialog.
    dialog->OnCancel();
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->result(), IDCANCEL);
}

TEST_F(MultiConvertTest, AGroupWhoseFirstRowWasDeletedIsLeftOutAndCountsAsEnded) {
    auto dialog = Dialog({{0, DemoGroup()}, {1, DemoGroup()}});
    // Removes the row that carries group 0's check mark, sound and format. The remaining rows move
    // up: row 0 is now the second channel of group 0, and row 1 the first row of group 1.
    ASSERT_TRUE(dialog->List()->DeleteItem(0));
    ScopedMessageBoxAnswers answers({IDOK});
    dialog->OnOK();
    ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
    EXPECT_EQ(answers.Questions()[0].text, T(11082));
    EXPECT_EQ(dialog->List()->GetItemText(1, 8), "100%");
    // Exactly one file: the second channel left over from group 0 must not start a conversion by
    // itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output_), std::filesystem::directory_iterator()), 1);
}

TEST_F(MultiConvertTest, OpenShowsTheOutputFolderInTheFileManager) {
    auto dialog = Dialog({{0, DemoGroup()}});
    std::vector<std::wstring> opened;
    // The handler keeps a real file manager from starting and records the path instead. The
    // previous one is put back straight after the click, because the handler refers to locals of
    // this test.
    const FileManagerHandler previous = SetFileManagerHandler([&](const std::wstring& path, bool reveal) {
        EXPECT_FALSE(reveal);
        opened.push_back(path);
    });
    static_cast<QPushButton*>(dialog->Control(CDlgMultiConvert::kOpen))->click();
    SetFileManagerHandler(previous);
    EXPECT_EQ(opened, std::vector<std::wstring>{std::wstring(output_.begin(), output_.end())});
}

TEST_F(MultiConvertTest, TheWallsBatchHookOpensTheDialogOverEveryGroupKeyedByIndex) {
    PlayerFilePanelViews filePanel;
    TelemetryViews telemetry;
    CLumbraDlg window(filePanel, telemetry);
    ConnectBatchConversionDialog(window);
    ASSERT_TRUE(window.Wall().Tools().showMultiConvert);
    QStringList firstColumn;
    // Queued before the hook is called, since showMultiConvert blocks in the modal dialog's event
    // loop until the dialog closes. The timer fires inside that loop, reads the rows and cancels;
    // without the cancel the call would not return.
    QTimer::singleShot(0, [&] {
        CDlgMultiConvert* dialog = CDlgMultiConvert::LatestInstance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        for (int r = 0; r < dialog->List()->GetItemCount(); ++r) firstColumn << dialog->List()->GetItemText(r, 0);
        dialog->OnCancel();
    });
    window.Wall().Tools().showMultiConvert({DemoGroup(), DemoGroup()});
    EXPECT_EQ(firstColumn, (QStringList{"Group1", "Group1", "Group2", "Group2"}));
    // The dialog lives only for the length of the call, and its end must clear the latest-instance
    // pointer, or later users of it would reach a destroyed dialog.
    EXPECT_EQ(CDlgMultiConvert::LatestInstance(), nullptr);
}

TEST_F(MultiConvertTest, BrowsePutsThePickedFolderWithItsSeparatorIntoTheOutputFolder) {
    auto dialog = Dialog({{0, DemoGroup()}});
    const QString pick = QDir(QString::fromStdString(NewFolder("picked"))).absolutePath();
    QString openedAt;
    // The picker is modal and blocks the click below, so this has to be queued first and runs
    // within the picker's own event loop.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        openedAt = picker->directory().absolutePath() + "/";
        picker->setDirectory(pick);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so QFileDialog's own handling still runs.
        static_cast<QDialog*>(picker)->accept();
    });
    static_cast<QPushButton*>(dialog->Control(CDlgMultiConvert::kBrowse))->click();
    EXPECT_EQ(openedAt.toStdString(), output_);
    EXPECT_EQ(static_cast<QLineEdit*>(dialog->Control(CDlgMultiConvert::kOutputFolder))->text(), pick + "/");
    EXPECT_EQ(CSetting::GetInstance()->GetOutputPath(), pick + "/");
}

TEST_F(MultiConvertTest, CombineJoinsTheGroupsIntoOneAviPerPositionNamedFromTheLowestKey) {
    // Records the engine calls while the real engine does the work. Declared before the dialog, so
    // it is destroyed after it and is still in place for calls made while the dialog closes.
    workspacetest::RecordingConvertEngine engine;
    auto dialog = CombineDialog({{5, DemoGroup()}, {2, DemoGroup()}});
    EXPECT_EQ(dialog->windowTitle(), T(11228));
    EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11230));
    EXPECT_FALSE(dialog->Control(CDlgMultiConvert::kProgress)->isHidden());
    EXPECT_TRUE(dialog->Control(CDlgMultiConvert::kListCheck)->isHidden());
    // Combining runs inside this process, so there is neither a scheduler for converter processes
    // nor a context per group.
    EXPECT_EQ(dialog->Scheduler(), nullptr);
    EXPECT_EQ(dialog->TaskContextOf(2), nullptr);
    CSuperList& list = *dialog->List();
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemText(0, 7), "");
    EXPECT_EQ(list.GetItemText(0, 9), "");
    // An earlier file keeps its name: position 0 goes to "_1".
    std::ofstream(output_ + "H20160305-100000P1N110.avi") << "earlier";
    auto* bar = static_cast<QProgressBar*>(dialog->Control(CDlgMultiConvert::kProgress));
    dialog->show();
    dialog->grab().toImage().save(QString::fromStdString(root_ + "/multi_combine.png"));

    ScopedMessageBoxAnswers answers({IDOK});
    dialog->OnOK();
    ASSERT_TRUE(dialog->IsRunning());
    // The start button goes through three texts: 11230 before the first run, 11229 while combining
    // and 11228 after the end.
    EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11229));
    for (int id : {CDlgMultiConvert::kOutputFolder, CDlgMultiConvert::kBrowse, CDlgMultiConvert::kOpen})
        EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
    ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
    EXPECT_EQ(answers.Questions()[0].text, T(11232));
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11228));
    EXPECT_TRUE(dialog->Control(CDlgMultiConvert::kBrowse)->isEnabled());
    EXPECT_EQ(bar->value(), 100);
    // The whole sequence is compared, not only the set of calls: one open per group, the callback
    // registered before the start so that no early report is lost, then stop before close.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"AVPLAY_NewMultiCombine", "AVPLAY_OpenMultiCombine",
                                                        "AVPLAY_OpenMultiCombine", "AVPLAY_SetCombineMultiCallBack",
                                                        "AVPLAY_StartMultiCombine", "AVPLAY_StopMultiCombine",
                                                        "AVPLAY_CloseMultiCombine"}));

    EXPECT_EQ(Outputs(), (std::set<std::string>{"H20160305-100000P1N110.avi", "H20160305-100000P1N110_1.avi",
                                                "H20160305-100000P1N210.avi"}));
    // Two groups of 3 s each are joined one after the other, giving 6 s per position. The
    // tolerance leaves room for container rounding.
    for (const char* name : {"H20160305-100000P1N110_1.avi", "H20160305-100000P1N210.avi"})
        EXPECT_NEAR(SecondsOf(name), 6.0, 0.2) << name;

    // A report after the end changes nothing.
    PostAppMessage(dialog->Target(), CDlgMultiConvert::WM_COMBINE_REPORT, 0, 40,
                   MakePayload<CombineReport>(CombineReport{dialog->CurrentBatch()}));
    QCoreApplication::sendPostedEvents(dialog.get());
    EXPECT_EQ(bar->value(), 100);
}

TEST_F(MultiConvertTest, CombineLeavesOutUncheckedFirstRowsStopsAddingAtAFailedOpenAndWarnsPastSix) {
    struct Case {
        const char* name;
        int groups;
        std::vector<int> uncheckedFirst;   // group indexes whose first row is unchecked
        int failing;                        // a group whose recordings are gone, -1 none
        int opens;                          // AVPLAY_OpenMultiCombine calls
        int warnings;                       // 11245 boxes
        double seconds;                     // each output's length
        std::set<std::string> outputs;
    };
    const std::set<std::string> demoNames = {"H20160305-100000P1N110.avi", "H20160305-100000P1N210.avi"};
    // Seven groups of 3 s give 21 s. In the second case group 0 is left out, group 1 opens and
    // group 2 fails; group 3 is then not tried. That makes two open calls and only the 3 s of
    // group 1 in each output.
    const Case cases[] = {
        {"seven", 7, {}, -1, 7, 2, 21.0, demoNames},
        // Named from the lowest key's group though it was left out.
        {"left out and failed", 4, {0}, 2, 2, 0, 3.0, {"lowest0.avi", "lowest1.avi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write into the same folder. Emptying it keeps the first case's files out of
        // the second one's listing and prevents "_1" names.
        std::filesystem::remove_all(output_);
        std::filesystem::create_directory(output_);
        std::map<int, RecordFileEntry> groups;
        for (int g = 0; g < c.groups; ++g) groups[g] = DemoGroup();
        // Only position 0 is made to point at a missing file, which is enough for the open of the
        // whole group to fail.
        if (c.failing >= 0) std::strcat(groups[c.failing].group.paths[0], ".gone");
        if (!c.uncheckedFirst.empty())
            for (int p = 0; p < 2; ++p)
                std::snprintf(groups[0].group.paths[p], sizeof groups[0].group.paths[p], "/nowhere/lowest%d.264", p);
        workspacetest::RecordingConvertEngine engine;
        auto dialog = CombineDialog(groups);
        // Two rows per group, so g * 2 is the first row. The second one stays checked and must not
        // bring the group back in.
        for (int g : c.uncheckedFirst) dialog->List()->SetCheck(g * 2, false);

        // One answer for each warning and one for the end box. The wait below ends when the last
        // answer is used up, and the count after it catches any additional box.
        ScopedMessageBoxAnswers answers(std::vector<int>(c.warnings + 1, IDOK));
        dialog->OnOK();
        ASSERT_TRUE(PumpUntilBatch([&] { return answers.Unused() == 0; }));
        ASSERT_EQ(answers.Questions().size(), size_t(c.warnings + 1));
        for (int w = 0; w < c.warnings; ++w) EXPECT_EQ(answers.Questions()[w].text, T(11245));
        EXPECT_EQ(answers.Questions().back().text, T(11232));
        const std::vector<std::string> calls = engine.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "AVPLAY_OpenMultiCombine"), c.opens);
        EXPECT_EQ(Outputs(), c.outputs);
        for (const std::string& name : c.outputs) EXPECT_NEAR(SecondsOf(name), c.seconds, 0.2) << name;
    }
}

TEST_F(MultiConvertTest, ARefusedCombineTells11081AndAFailedOneEndsWith11231) {
    {
        // Every group left out: the engine has nothing to start.
        auto dialog = CombineDialog({{0, DemoGroup()}});
        dialog->List()->SetCheck(0, false);
        ScopedMessageBoxAnswers answers({IDOK});
        dialog->OnOK();
        // The refusal is told within OnOK() itself, so the box is already recorded here without
        // any events being pumped.
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].text, T(11081));
        EXPECT_FALSE(dialog->IsRunning());
        EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11228));
        EXPECT_TRUE(dialog->Control(CDlgMultiConvert::kOutputFolder)->isEnabled());
    }
    // The engine combines for real, but only the test's reports reach the dialog.
    workspacetest::RecordingConvertEngine engine;
    // The real engine gets a callback that does nothing in place of the dialog's own. The combine
    // itself runs as usual, but its progress and end cannot mix with the reports posted below. The
    // lambda captures nothing, so it can be stored as a plain function pointer.
    ConvertEngine().setCombineMultiCallBack = [](int handle, void*, AVPLAY_PROGRESS_CALLBACK) {
        return workspacetest::RecordingConvertEngine::Real().setCombineMultiCallBack(handle, nullptr,
                                                                                     [](int, int, void*) {});
    };
    std::map<int, RecordFileEntry> groups;
    for (int g = 0; g < 3; ++g) groups[g] = DemoGroup();
    auto dialog = CombineDialog(groups);
    auto* bar = static_cast<QProgressBar*>(dialog->Control(CDlgMultiConvert::kProgress));
    // State 0 reports progress and state 1 ends the run as failed. The report bears the current
    // batch number, so it is not dropped as stale while a combine is running.
    auto report = [&](int state, int value) {
        PostAppMessage(dialog->Target(), CDlgMultiConvert::WM_COMBINE_REPORT, state, value,
                       MakePayload<CombineReport>(CombineReport{dialog->CurrentBatch()}));
        QCoreApplication::sendPostedEvents(dialog.get());
    };
    dialog->OnOK();
    ASSERT_TRUE(dialog->IsRunning());
    report(0, 37);
    EXPECT_EQ(bar->value(), 37);
    {
        ScopedMessageBoxAnswers answers({IDOK});
        // The end box opens while the posted event is being delivered, so the answer has to be
        // prepared before this call.
        report(1, 100);
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].text, T(11231));
    }
    EXPECT_FALSE(dialog->IsRunning());
    report(0, 60);
    // Still 37: neither the 100 that came with the failure nor the 60 that came after the end may
    // move the bar.
    EXPECT_EQ(bar->value(), 37);
    // A file under construction has ".part" in its name. The failed run must have removed its own,
    // so none may be left here.
    for (const std::string& name : Outputs()) EXPECT_EQ(name.find(".part"), std::string::npos) << name;

    // Cancel during a combine stops it and leaves no partial file.
    dialog->OnOK();
    ASSERT_TRUE(dialog->IsRunning());
    dialog->OnCancel();
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->result(), IDCANCEL);
    for (const std::string& name : Outputs()) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(MultiConvertTest, TheFileListsEntryOpensTheDialogInItsModeWithTheRowKeysAndTheMainWindow) {
    PlayerFilePanelViews filePanel;
    TelemetryViews telemetry;
    CLumbraDlg window(filePanel, telemetry);
    for (bool combine : {false, true}) {
        toolstest::BatchDialogSeen seen;
        // Armed before the entry is called, because the dialog is modal and the call returns only
        // after it has been closed.
        toolstest::CaptureNextBatchDialog(seen);
        RunFileListBatchDialog(window, combine, {{4, DemoGroup()}, {9, DemoGroup()}});
        ASSERT_TRUE(seen.opened);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.combineMode, combine);
        EXPECT_EQ(seen.mainWindow, &window);
        // The keys are the file list's row numbers, counted from zero, so rows 4 and 9 appear as
        // "Group5" and "Group10" without being renumbered.
        EXPECT_EQ(seen.firstColumn, (QStringList{"Group5", "Group5", "Group10", "Group10"}));
    }
    toolstest::BatchDialogSeen none;
    toolstest::CaptureNextBatchDialog(none);
    RunFileListBatchDialog(window, false, {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(none.opened) << "no dialog for an empty file list";
}

TEST_F(MultiConvertTest, AProtectedGroupConvertsWithTheSavedPasswordOnlyAndThePasswordIsNeverWrittenOut) {
    const playbacktest::PlaybackGroup& locked = workspacetest::ProtectedGroup();
    RecordFileEntry entry{};
    // Copies all the path buffers as one block, sized by the destination. Source and destination
    // must therefore keep the same layout of positions and path length.
    std::memcpy(entry.group.paths, locked.paths, sizeof entry.group.paths);
    std::copy(locked.channels, locked.channels + 16, entry.group.channel);
    entry.group.count = uint32_t(locked.count);
    entry.group.start = locked.start;
    entry.group.durationMs = uint32_t(locked.durationMs);
    auto dialog = std::make_unique<CDlgMultiConvert>(nullptr, kModuleFolderConverter);
    dialog->AddFileEntry(0, entry);
    dialog->SetPlaces(1);
    dialog->SetOpenParamSource([&locked] { return locked.param; });
    ASSERT_TRUE(dialog->Create());
    // On Linux a POSIX shared memory segment appears as a file below /dev/shm. The segment's name
    // brings its own leading slash, so the two parts are simply joined.
    const std::string segmentFile = "/dev/shm" + dialog->Scheduler()->SegmentName();

    struct Run {
        bool saved;
        LanguageTextId end;
    };
    for (const Run run : {Run{true, 11082}, Run{false, 11094}}) {
        // Cleared before both runs, since the settings object is shared by the process. Otherwise
        // the password saved for the first run would still be there for the second, which has to
        // fail.
        CSetting::GetInstance()->ClearSavedPassword();
        if (run.saved) CSetting::GetInstance()->AddSavedPassword(workspacetest::EntryOf(playbacktest::kGroupKey));
        ScopedMessageBoxAnswers answers({IDOK});
        dialog->OnOK();
        ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
        EXPECT_EQ(answers.Questions()[0].text, T(run.end)) << run.saved;
        // Read while the dialog and its scheduler still exist, so the segment is searched in the
        // state the finished run left it in.
        EXPECT_EQ(workspacetest::ReadWholeFile(segmentFile).find(playbacktest::kGroupKey), std::string::npos);
    }
    const std::set<std::string> outputs = Outputs();
    // One file after two runs: the run without the password must not leave an output, not even a
    // partial one.
    ASSERT_EQ(outputs.size(), 1u);
    const testsupport::ToolOutput probe = testsupport::RunTool(
        {"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_name", "-of",
         "default=nw=1:nk=1", output_ + *outputs.begin()});
    // The codec name shows that the output holds a readable H.264 stream, which a file filled with
    // still encrypted data would not.
    EXPECT_EQ(probe.out, "h264\n") << probe.err;

    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    int logs = 0;
    for (const std::string& file : workspacetest::FilesBelow(state)) {
        ++logs;
        EXPECT_EQ(workspacetest::ReadWholeFile(file).find(playbacktest::kGroupKey), std::string::npos) << file;
    }
    // With no log files found, the search above would have checked nothing, so at least one is
    // required.
    EXPECT_GT(logs, 0);
}

TEST_F(MultiConvertTest, EachGroupEndsAsItsConverterDoesAndTheBatchEndsOnceWith11094) {
    // Group g's output is "g<g>.mp4"; the stand-in reads its behaviour by that name.
    std::map<int, RecordFileEntry> groups;
    for (int g = 0; g < 5; ++g) {
        groups[g] = DemoGroup();
        std::snprintf(groups[g].group.paths[0], sizeof groups[g].group.paths[0], "/recordings/g%d.264", g);
    }
    // "ok 3" stands for three reports followed by a normal end. "fail", "silent" and "crash" are
    // three different ways to end without success, and each must bring its own group to 11094
    // without stopping the others.
    std::ofstream(output_ + "fake_converter.script") << "g0.mp4 ok 3\ng1.mp4 fail\ng2.mp4 silent\n"
                                                        "g3.mp4 crash\ng4.mp4 ok 1\n";
    auto dialog = Dialog(groups, kFakeConverter);
    ScopedMessageBoxAnswers answers({IDOK});
    dialog->OnOK();
    ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
    // Three groups fail, but the batch tells the user once, at its end, and not once per failed
    // group.
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].text, T(11094));
    EXPECT_FALSE(dialog->IsRunning());
    const QString ends[] = {"100%", T(11094), T(11094), T(11094), "100%"};
    for (int g = 0; g < 5; ++g) EXPECT_EQ(dialog->List()->GetItemText(2 * g, 8), ends[g]) << g;

    // Every report was taken, in order; the crashed one left no partial file.
    EXPECT_EQ(Outputs(), (std::set<std::string>{"fake_converter.log", "fake_converter.script", "g0.mp4", "g4.mp4"}));
    std::ifstream log(output_ + "fake_converter.log");
    // Each output's lines: what happened, then the reported value if any.
    std::map<std::string, std::vector<std::string>> lines;
    // A line is an event and an output name; only "report" has a value as a third word. Reading
    // that value into `event` replaces the word "report", so "report g0.mp4 1000" is stored for
    // g0.mp4 as "1000".
    for (std::string event, name; log >> event >> name;) {
        if (event == "report") log >> event;
        lines[name].push_back(event);
    }
    EXPECT_EQ(lines["g0.mp4"], (std::vector<std::string>{"start", "1000", "2000", "3000", "end"}));
    EXPECT_EQ(lines["g1.mp4"], (std::vector<std::string>{"start", "end"}));
    // The crashed converter leaves only its start line. Its group can therefore end only because
    // the dialog notices that the process is gone.
    EXPECT_EQ(lines["g3.mp4"], std::vector<std::string>{"start"});
    EXPECT_EQ(lines["g4.mp4"], (std::vector<std::string>{"start", "1000", "end"}));
}

TEST_F(MultiConvertTest, CancelEndsHangingAndStubbornConvertersWithinItsBoundsAndLeavesNoPartialFile) {
    std::map<int, RecordFileEntry> groups;
    for (int g = 0; g < 3; ++g) {
        groups[g] = DemoGroup();
        std::snprintf(groups[g].group.paths[0], sizeof groups[g].group.paths[0], "/recordings/g%d.264", g);
    }
    // "gate" holds g0 until a file named after its output with ".go" appears, which lets the test
    // choose the moment a place becomes free.
    std::ofstream(output_ + "fake_converter.script") << "g0.mp4 ok 1 gate\ng1.mp4 hang\ng2.mp4 stubborn\n";
    auto dialog = Dialog(groups, kFakeConverter);
    auto logged = [&] { return workspacetest::ReadWholeFile(output_ + "fake_converter.log"); };
    dialog->OnOK();
    // The first two converters are separate processes, so their start lines may come in either
    // order. The exact comparison also shows that g2 has not been started yet.
    ASSERT_TRUE(PumpUntilBatch([&] { return logged() == "start g0.mp4\nstart g1.mp4\n" ||
                                            logged() == "start g1.mp4\nstart g0.mp4\n"; }));
    // Both places are taken: the stubborn one starts only once the gated one ends.
    std::ofstream(output_ + "g0.mp4.go") << "";
    // The partial file proves that the stubborn converter is really at work. Cancelling earlier
    // could find it not yet started and test nothing. It also means that g0 has ended and given up
    // its place.
    ASSERT_TRUE(PumpUntilBatch([&] { return std::filesystem::exists(output_ + "g2.part.mp4"); }));
    EXPECT_EQ(dialog->List()->GetItemText(0, 8), "100%");

    const auto before = std::chrono::steady_clock::now();
    dialog->OnCancel();
    // Cancel must come back within 1.5 s even though one converter hangs and another does not give
    // way. The steady clock keeps a change of the system time out of the measurement.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_EQ(dialog->result(), IDCANCEL);
    // OnCancel() may return before the last converter is gone. The folder is listed only once the
    // scheduler has stopped, since until then a partial file may still be present.
    ASSERT_TRUE(PumpUntilBatch([&] { return !dialog->Scheduler()->Running(); }));
    EXPECT_EQ(Outputs(), (std::set<std::string>{"fake_converter.log", "fake_converter.script", "g0.mp4",
                                                "g0.mp4.go"}));
    const std::string log = logged();
    // No "end" line for either of them: both were stopped from outside and did not finish on their
    // own.
    EXPECT_EQ(log.find("end g1.mp4"), std::string::npos);
    EXPECT_EQ(log.find("end g2.mp4"), std::string::npos);
}

}  // namespace
