// The batch conversion dialog over the real scheduler and the real converter
// on demo recordings (a shell script stands in for a converter that hangs):
// rows, cell kinds and edit rules, check-all, whole batches with their end
// texts, progress texts, the file manager and the program's connection.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTimer>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/program/batch_conversion_connection.h"
#include "app/setting.h"
#include "foundation/shell_helpers.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/wait_until.h"
#include "tests/tools/tools_test_support.h"
#include "tools/dlg_multi_convert.h"
#include "tools/player_file_panel_views.h"
#include "ui/cx_text_button.h"
#include "ui/report_list_model.h"
#include "ui/super_list.h"
#include "workspace/dlg_video.h"
#include "workspace/lumbra_dlg.h"

namespace {

using testsupport::ScopedMessageBoxAnswers;
using toolstest::T;

// Drives CDlgMultiConvert through its list, buttons and messages, and checks what a user would see
// and which files appear. The fixture sets the output folder, writes demo recordings on demand and
// builds dialogs from a map of groups. A batch starts with OnOK and moves on only while events are
// pumped, so the tests wait for the closing message box, which a scoped object answers for them.
// Cell texts, button captions and the output folder are then compared. The last two tests cover
// the hooks to the file manager and the main window.
const std::string kBatchConverter = std::string(CORVANE_BIN_DIR) + "/TarvikConvert";

// Reports reach the dialog as posted events, so pending events are delivered before each look at
// the condition. Waiting without that would leave the batch standing still.
bool PumpUntilBatch(const std::function<bool()>& condition) {
    return testsupport::WaitUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// The cast is unchecked, so the id must belong to a CCxTextButton.
QString ButtonText(CDlgMultiConvert& dialog, int id) {
    return static_cast<CCxTextButton*>(dialog.Control(id))->Caption();
}

class MultiConvertTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // The trailing slash matters: the folder edit and the file manager path are later compared
        // with this exact string.
        output_ = NewFolder("out") + "/";
        CSetting::GetInstance()->SetOutputPath(QString::fromStdString(output_));
    }

    // A two-channel demo group of `seconds` from 10:00:00 on 2016-03-05.
    RecordFileEntry DemoGroup(int seconds = 3) {
        // The files are written once per test and reused by later calls. Groups of one test
        // therefore share their paths, and their outputs compete for the same base name.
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
        RecordFileEntry entry{};
        const char* names[2] = {"H20160305-100000P1N110.264", "H20160305-100000P1N210.264"};
        for (int p = 0; p < 2; ++p) {
            std::snprintf(entry.group.paths[p], sizeof entry.group.paths[p], "%s%s", day_.c_str(), names[p]);
            entry.group.channel[p] = p;
        }
        entry.group.count = 2;
        // SYSTEMTIME puts the weekday before the day of the month: 6 is Saturday, 5 is the day.
        entry.group.start = SYSTEMTIME{2016, 3, 6, 5, 10, 0, 0, 0};
        // Only the stated length follows the argument; the files on disk stay 3 seconds long.
        // Tests can thus claim 0 or 8 seconds without new recordings.
        entry.group.durationMs = uint32_t(seconds) * 1000;
        return entry;
    }

    // Groups, places and the parameter source are all handed over before Create, and the tests
    // read the list only afterwards. The map passes its groups on in ascending key order, whatever
    // order the test lists them in.
    std::unique_ptr<CDlgMultiConvert> Dialog(const std::map<int, RecordFileEntry>& groups,
                                             const std::string& converter = kBatchConverter) {
        auto dialog = std::make_unique<CDlgMultiConvert>(nullptr, converter);
        for (const auto& [key, entry] : groups) dialog->AddFileEntry(key, entry);
        dialog->SetPlaces(2);
        dialog->SetOpenParamSource([] {
            // Value initialization zeroes the fields that are not set here.
            PlayOpenParam param{};
            std::strcpy(param.moduleName, "avsrc_multi.so");
            return param;
        });
        EXPECT_TRUE(dialog->Create());
        return dialog;
    }

    std::string HangingConverter() {
        const std::string path = NewFolder("scripts") + "/hang";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run. With exec, sleep replaces the shell and keeps its process id, so a
        // signal to the child reaches sleep itself and leaves no orphan.
        std::ofstream(path) << "#!/bin/sh\nexec sleep 30\n";
        chmod(path.c_str(), 0700);
        return path;
    }

    std::string output_;
    // Empty until the first DemoGroup call, which uses that as its sign to write the files.
    std::string day_;
};

// Keys are given as 7, 3 but the rows come out as 3, 7. The group label is the key plus one, and
// the item data is key * 1000 + channel, so key 7 gives "Group8" with 7000 and 7001.
TEST_F(MultiConvertTest, RowsPerChannelInKeyOrderWithTheirCellKindsAndControls) {
    RecordFileEntry midnight = DemoGroup();
    midnight.group.start.wHour = 23;
    midnight.group.start.wMinute = 59;
    // 3725000 ms is 1 h 2 min 5 s. Counted from 23:59:00 it ends at 01:01:05 the next day, while
    // the range text shows only the start date.
    midnight.group.durationMs = 3725000;
    auto dialog = Dialog({{7, midnight}, {3, DemoGroup()}});
    EXPECT_EQ(CDlgMultiConvert::LatestInstance(), dialog.get());
    CSuperList& list = *dialog->List();
    ASSERT_EQ(list.GetItemCount(), 4);
    const std::vector<std::vector<QString>> rows = {
        {"Group4", " 1", "00:00:03", "2016-03-05 10:00:00 - 10:00:03", "10:00:00", "10:00:03", T(10004) + " 1", "MP4"},
        {"Group4", " 2", "00:00:03", "2016-03-05 10:00:00 - 10:00:03", "10:00:00", "10:00:03", "", ""},
        {"Group8", " 1", "01:02:05", "2016-03-05 23:59:00 - 01:01:05", "23:59:00", "01:01:05", T(10004) + " 1", "MP4"},
        {"Group8", " 2", "01:02:05", "2016-03-05 23:59:00 - 01:01:05", "23:59:00", "01:01:05", "", ""}};
    // Column 2 is compared with the path below, and column 8, the progress, is left out.
    const int columns[] = {0, 1, 3, 4, 5, 6, 7, 9};
    const intptr_t itemData[] = {3000, 3001, 7000, 7001};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 8; ++c) EXPECT_EQ(list.GetItemText(r, columns[c]), rows[r][c]) << r << "/" << columns[c];
        // Both groups name the same two files, so one group's paths serve for all four rows.
        EXPECT_EQ(list.GetItemText(r, 2).toStdString(), midnight.group.paths[r % 2]);
        EXPECT_EQ(list.Model()->ItemData(r), itemData[r]);
        EXPECT_TRUE(list.GetCheck(r));
    }

    struct Kind {
        int row, column, kind;
    };
    // Only a group's first row offers the sound and format choices, while the time cells can be
    // edited in its second row too. Rows 4 and -1 lie outside the list and must give 5 like the
    // cells without an editor.
    for (const Kind& k : {Kind{0, 7, 2}, Kind{0, 9, 4}, Kind{1, 7, 5}, Kind{1, 9, 5}, Kind{0, 5, 3}, Kind{1, 6, 3},
                          Kind{2, 7, 2}, Kind{0, 2, 5}, Kind{0, 8, 5}, Kind{4, 5, 5}, Kind{-1, 5, 5}}) {
        EXPECT_EQ(dialog->GetCellKind(k.row, k.column), k.kind) << k.row << "/" << k.column;
        EXPECT_EQ(list.editorKind(k.row, k.column), k.kind);
    }
    // A click on a sound cell offers the channels of that group only.
    dialog->show();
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
}

// A start is accepted from the recording's start up to but not including its end, and an end from
// just after the start up to and including the end. For 10:00:00 to 10:00:03, a start of 10:00:03
// and an end of 10:00:00 are both refused.
TEST_F(MultiConvertTest, TimeCellsAcceptOnlyTheRecordingsRangeAndCopyToTheirGroup) {
    RecordFileEntry midnight = DemoGroup();
    midnight.group.start.wHour = 23;
    midnight.group.start.wMinute = 59;
    // 120 seconds from 23:59:00 end at 00:01:00, so times after midnight must be placed on the
    // next day: 00:00:30 is 90 seconds in and accepted.
    midnight.group.durationMs = 120000;
    auto dialog = Dialog({{0, DemoGroup()}, {1, midnight}});
    CSuperList& list = *dialog->List();
    struct Edit {
        int row, column;
        QString text;
        QString expected;   // the edited cell afterwards
        bool copied;        // into the group's other row, column 8 emptied
    };
    // The edits run in order on one dialog. A refused time returns to the recording's own bound,
    // not to the last accepted value: after 00:00:59 was taken, 00:01:00 brings back 23:59:00.
    const Edit edits[] = {
        {1, 5, "10:00:01", "10:00:01", true},  {0, 5, "10:00:00", "10:00:00", true},
        {0, 5, "09:59:59", "10:00:00", false}, {0, 5, "10:00:03", "10:00:00", false},
        {0, 6, "10:00:00", "10:00:03", false}, {0, 6, "10:00:03", "10:00:03", true},
        {0, 6, "10:00:04", "10:00:03", false}, {1, 6, "10:00:02", "10:00:02", true},
        {2, 6, "00:00:30", "00:00:30", true},  {3, 5, "00:00:59", "00:00:59", true},
        {2, 5, "00:01:00", "23:59:00", false}, {2, 5, "garbage", "23:59:00", false},
    };
    for (const Edit& edit : edits) {
        // Flipping the lowest bit gives the group's other row: 0 and 1, 2 and 3.
        const int other = edit.row ^ 1;
        list.SetItemText(edit.row, 8, "50.00%");
        // The marker shows whether the cell was written: it survives a refused edit and is
        // replaced by an accepted one.
        list.SetItemText(other, edit.column, "--");
        list.SetItemText(edit.row, edit.column, edit.text);
        // The handler reads the text already in the cell, so the new text has to be set first.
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
    box->click();
    for (int r = 0; r < 4; ++r) EXPECT_FALSE(dialog->List()->GetCheck(r));
    {
        // The box would otherwise wait for a user inside OnOK. Its text can be checked straight
        // after the call, since an empty batch is turned down before anything starts.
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
    // Rows 4 and 5 belong to key 2. The batch must still reach its end message, and row 4 must
    // show no progress.
    list.SetCheck(4, false);  // group 3 left out, counted as finished
    list.SetCheck(5, false);
    list.SetItemText(2, 9, "AVI");
    // The second round proves that the first one left the dialog ready to start again, with its
    // checks and formats kept.
    for (int batch = 0; batch < 2; ++batch) {
        ScopedMessageBoxAnswers answers({IDOK});
        dialog->OnOK();
        ASSERT_TRUE(dialog->IsRunning());
        EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11060));
        for (int id : {CDlgMultiConvert::kOutputFolder, CDlgMultiConvert::kBrowse, CDlgMultiConvert::kOpen,
                       CDlgMultiConvert::kListCheck})
            EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
        // The end message marks the end of the batch, so the idle state and the cells are checked
        // only after it.
        ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
        EXPECT_EQ(answers.Questions()[0].text, T(11082));
        EXPECT_FALSE(dialog->IsRunning());
        EXPECT_FALSE(dialog->StatusTimerActive());
        EXPECT_EQ(ButtonText(*dialog, CDlgMultiConvert::kStart), T(11059));
        EXPECT_TRUE(dialog->Control(CDlgMultiConvert::kBrowse)->isEnabled());
        EXPECT_EQ(list.GetItemText(0, 8), "100%");
        EXPECT_EQ(list.GetItemText(2, 8), "100%");
        EXPECT_EQ(list.GetItemText(4, 8), "");
    }
    // Two batches of one MP4 and one AVI with one base name each.
    std::set<std::string> outputs;
    for (const auto& file : std::filesystem::directory_iterator(output_)) outputs.insert(file.path().filename());
    // Both groups share a base name and differ in extension, so the first batch writes the plain
    // names and the second, finding them taken, adds _1. Comparing the whole set also proves that
    // no temporary file stays behind.
    EXPECT_EQ(outputs, (std::set<std::string>{"H20160305-100000P1N110.mp4", "H20160305-100000P1N110_1.mp4",
                                              "H20160305-100000P1N110.avi", "H20160305-100000P1N110_1.avi"}));
}

TEST_F(MultiConvertTest, AFailedGroupReads11094AndTheBatchEndsWithIt) {
    // Nothing exists at this path, so the converter cannot be started and the group has to fail.
    auto dialog = Dialog({{0, DemoGroup()}}, root_ + "/no-such-converter");
    ScopedMessageBoxAnswers answers({IDOK});
    dialog->OnOK();
    ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
    EXPECT_EQ(answers.Questions()[0].text, T(11094));
    EXPECT_EQ(dialog->List()->GetItemText(0, 8), T(11094));
    EXPECT_FALSE(dialog->IsRunning());
}

TEST_F(MultiConvertTest, ProgressReadsAShareOfTheWholeRecordingCappedAndStaleReportsAreDropped) {
    // The hanging converter sends no reports of its own, so the cells change only through those
    // posted below.
    auto dialog = Dialog({{0, DemoGroup(8)}, {1, DemoGroup(0)}}, HangingConverter());
    dialog->OnOK();
    ASSERT_TRUE(dialog->IsRunning());
    // Both groups are handed out at once: the status poll takes over.
    EXPECT_TRUE(PumpUntilBatch([&] { return dialog->StatusTimerActive(); }));
    CSuperList& list = *dialog->List();
    auto report = [&](int key, int value, int batch) {
        PostAppMessage(dialog->Target(), CDlgMultiConvert::WM_CONVERT_TASK_REPORT, 0, value,
                       MakePayload<ConvertTaskReport>(ConvertTaskReport{batch, key, false}));
        // Delivers the posted message at once, so the cell can be read on the next line.
        QCoreApplication::sendPostedEvents(dialog.get());
    };
    struct Progress {
        int key, value, row;
        QString text;
    };
    // The value is a position in milliseconds: 1000 of 8000 reads 12.50%, and 100000 is held at
    // 100.00%. A recording of length 0 reads 0.00%. Key 1 starts at row 2, as each group fills two
    // rows.
    for (const Progress& p : {Progress{0, 1000, 0, "12.50%"}, Progress{0, 100000, 0, "100.00%"},
                              Progress{1, 500, 2, "0.00%"}}) {
        report(p.key, p.value, dialog->CurrentBatch());
        EXPECT_EQ(list.GetItemText(p.row, 8), p.text) << p.value;
    }
    // If taken, 2000 of 8000 would read 25.00%; the earlier batch number must keep the cell as it
    // was.
    report(0, 2000, dialog->CurrentBatch() - 1);
    EXPECT_EQ(list.GetItemText(0, 8), "100.00%");

    // Cancel stops the hanging converters and closes the dialog.
    dialog->OnCancel();
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_EQ(dialog->result(), IDCANCEL);
}

TEST_F(MultiConvertTest, AGroupWhoseFirstRowWasDeletedIsLeftOutAndCountsAsEnded) {
    auto dialog = Dialog({{0, DemoGroup()}, {1, DemoGroup()}});
    // The first group's second row moves up to row 0 and the second group's first row to row 1,
    // which is where the progress is read below.
    ASSERT_TRUE(dialog->List()->DeleteItem(0));
    ScopedMessageBoxAnswers answers({IDOK});
    dialog->OnOK();
    ASSERT_TRUE(PumpUntilBatch([&] { return !answers.Questions().empty(); }));
    EXPECT_EQ(answers.Questions()[0].text, T(11082));
    EXPECT_EQ(dialog->List()->GetItemText(1, 8), "100%");
    // One file proves that the remaining row of the first group started no conversion.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output_), std::filesystem::directory_iterator()), 1);
}

TEST_F(MultiConvertTest, OpenShowsTheOutputFolderInTheFileManager) {
    auto dialog = Dialog({{0, DemoGroup()}});
    std::vector<std::wstring> opened;
    // The handler is shared by the whole program and captures a local by reference, so the
    // previous one has to be put back before this test returns.
    const FileManagerHandler previous = SetFileManagerHandler([&](const std::wstring& path, bool reveal) {
        EXPECT_FALSE(reveal);
        opened.push_back(path);
    });
    static_cast<QPushButton*>(dialog->Control(CDlgMultiConvert::kOpen))->click();
    SetFileManagerHandler(previous);
    // Widening byte by byte is correct only for an ASCII path.
    EXPECT_EQ(opened, std::vector<std::wstring>{std::wstring(output_.begin(), output_.end())});
}

TEST_F(MultiConvertTest, TheWallsBatchHookOpensTheDialogOverEveryGroupKeyedByIndex) {
    PlayerFilePanelViews filePanel;
    TelemetryViews telemetry;
    CLumbraDlg window(filePanel, telemetry);
    ConnectBatchConversionDialog(window);
    ASSERT_TRUE(window.Wall().Tools().showMultiConvert);
    QStringList firstColumn;
    // The hook returns only once its modal dialog closes, so this has to be queued beforehand. It
    // then runs inside the dialog's own event loop, collects the rows and cancels, which lets the
    // call below return.
    QTimer::singleShot(0, [&] {
        CDlgMultiConvert* dialog = CDlgMultiConvert::LatestInstance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        for (int r = 0; r < dialog->List()->GetItemCount(); ++r) firstColumn << dialog->List()->GetItemText(r, 0);
        dialog->OnCancel();
    });
    window.Wall().Tools().showMultiConvert({DemoGroup(), DemoGroup()});
    // The positions 0 and 1 in the list become the keys, hence Group1 and Group2, with one row per
    // channel.
    EXPECT_EQ(firstColumn, (QStringList{"Group1", "Group1", "Group2", "Group2"}));
    // A closed dialog must no longer be reachable through the static pointer.
    EXPECT_EQ(CDlgMultiConvert::LatestInstance(), nullptr);
}

}  // namespace
