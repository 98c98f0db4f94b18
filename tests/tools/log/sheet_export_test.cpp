// The spreadsheet export: workbooks written through libxlsxwriter and read
// back by the test reader, the sheet names, the chooser and the target, and
// a write that fails under a file-size limit.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/language.h"
#include "platform/core/clock.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_files.h"
#include "tests/support/xlsx_reader.h"
#include "tests/tools/tools_test_support.h"
#include "tools/log/list_sheet_export.h"
#include "tools/log/sheet_writer.h"
#include "ui/lists/x_list_ctrl.h"

namespace {

using testsupport::ReadXlsx;
using testsupport::ScopedMessageBoxAnswers;
using testsupport::XlsxCellKind;
using toolstest::T;
using Rows = std::vector<std::vector<std::string>>;

// A list with `headings` and two hidden columns at the end, and these rows.
void FillList(CXListCtrl& list, const std::vector<std::string>& headings, const Rows& rows) {
    for (const std::string& heading : headings) list.InsertColumn(list.GetColumnCount(), QString::fromStdString(heading));
    list.InsertColumn(list.GetColumnCount(), QStringLiteral("Relation"), 0, 0);
    list.InsertColumn(list.GetColumnCount(), QStringLiteral("Status"), 0, 0);
    // The two hidden columns sit right behind the headings: with four headings they are 4 and 5.
    list.SetSpecialColumns(int(headings.size()), int(headings.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        list.InsertItem(int(r), QString::fromStdString(rows[r][0]));
        for (size_t c = 1; c < rows[r].size(); ++c)
            list.SetItemText(int(r), int(c), QString::fromStdString(rows[r][c]));
        // A marker in the hidden Status column: should the export take hidden columns along, the
        // word would turn up in the texts read back.
        list.SetItemText(int(r), int(headings.size()) + 1, QStringLiteral("hidden"));
    }
}

class SheetExportTest : public toolstest::ToolsTest {
protected:
    // A chooser that answers `path` and records what it was asked.
    CListSheetExport::SaveChooser Answer(const std::string& path) {
        // The path is copied into the chooser, but asked_ belongs to the fixture, so the chooser
        // must not outlive it. An empty path stands for a cancelled dialog.
        return [this, path](const QString& title, const QString& name, const QString& filter) {
            asked_.push_back({title, name, filter});
            return QString::fromStdString(path);
        };
    }
    struct Asked {
        QString title, name, filter;
    };
    std::vector<Asked> asked_;
};

TEST_F(SheetExportTest, TheShownColumnsAndRowsGoToOneSheetAsTextInDisplayedOrder) {
    CXListCtrl list;
    const std::string tricky(3000, 'x');
    // Cells that could upset quoting or typing: an apostrophe, brackets, a semicolon, a leading
    // equals sign that a spreadsheet could take for a formula, non-ASCII text and 3000 characters
    // in one cell.
    FillList(list, {"No.", "Time", "Kind", "Code"},
             {{"1", "2013-06-01 08:05:09", "it's", "[a]]"},
              {"2", "2013-06-01 08:05:10", "x;y", "=1+1"},
              {"10", "2013-06-01 08:05:11", "Ünïcødé 中文", tricky}});
    // Sorted by the number column, descending: 10, 2, 1.
    list.OnColumnClick(0);
    list.OnColumnClick(0);
    // Numeric order puts 10 on top. Compared as text, descending order would be 2, 10, 1.
    ASSERT_EQ(list.GetItemText(0, 0), QStringLiteral("10"));

    const std::string path = NewFolder("out") + "/log.xlsx";
    ScopedMessageBoxAnswers boxes({IDOK});
    CListSheetExport(Answer(path)).Export(list, T(29102));

    ASSERT_EQ(boxes.Questions().size(), 1u);
    EXPECT_EQ(boxes.Questions()[0].text, QStringLiteral("35053 is OK!"));
    std::string error;
    const auto sheet = ReadXlsx(path, &error);
    ASSERT_TRUE(sheet) << error;
    EXPECT_EQ(sheet->name, "29102");
    EXPECT_EQ(sheet->Texts(), (Rows{{"No.", "Time", "Kind", "Code"},
                                    {"10", "2013-06-01 08:05:11", "Ünïcødé 中文", tricky},
                                    {"2", "2013-06-01 08:05:10", "x;y", "=1+1"},
                                    {"1", "2013-06-01 08:05:09", "it's", "[a]]"}}));
    // Equal texts do not tell how a cell was stored, so its kind is checked as well.
    for (const auto& row : sheet->rows)
        for (const auto& cell : row) EXPECT_NE(cell.kind, XlsxCellKind::Other) << cell.text;
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].title, T(35051));
    EXPECT_EQ(asked_[0].filter, T(35055));
}

TEST_F(SheetExportTest, SheetNamesAreMadeAcceptable) {
    const struct {
        std::string title;
        std::string name;
    } cases[] = {
        {"29102", "29102"},
        {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
        {"'quoted'", "quoted"},
        {"", "Sheet1"},
        {"''", "Sheet1"},
        {std::string(40, 'n'), std::string(31, 'n')},
        // 30 ASCII characters and then two of three bytes each: cut after the first.
        {std::string(30, 'a') + "中文", std::string(30, 'a') + "中"},
    };
    // A title made only of apostrophes is empty once they are stripped and falls back to Sheet1,
    // like the empty one. The limit of 31 counts characters, not bytes: 30 letters and one
    // three-byte character, 33 bytes, still fit.
    for (const auto& c : cases) EXPECT_EQ(SanitizeSheetName(c.title), c.name) << c.title;

    // Each sanitised name is one the workbook takes.
    for (const auto& c : cases) {
        // The same path serves every case, so from the second round on the writer replaces a
        // finished workbook.
        const std::string path = root_ + "/names.xlsx";
        SheetWriter writer;
        ASSERT_TRUE(writer.Open(path));
        // The raw title goes in; the name read back shows that AddSheet makes it acceptable
        // itself.
        ASSERT_TRUE(writer.AddSheet(c.title)) << c.title;
        ASSERT_TRUE(writer.AppendRow({"x"}));
        ASSERT_FALSE(writer.Close());
        const auto sheet = ReadXlsx(path);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->name, c.name);
    }
}

TEST_F(SheetExportTest, AListWithoutRowsAsksNothingAndWritesNothing) {
    CXListCtrl list;
    FillList(list, {"No.", "Time"}, {});
    ScopedMessageBoxAnswers boxes;
    CListSheetExport(Answer(root_ + "/none.xlsx")).Export(list, T(29102));
    EXPECT_TRUE(asked_.empty());
    EXPECT_FALSE(testsupport::Exists(root_ + "/none.xlsx"));
}

TEST_F(SheetExportTest, TheProposedNameIsTheLocalTimeAndACancelWritesNothing) {
    // The fields are year, month, day of week, day, hour, minute and second: the second 6 is
    // Saturday and is skipped, giving 2013 06 01 08 05 09.
    EXPECT_EQ(CListSheetExport::DefaultFileName(SYSTEMTIME{2013, 6, 6, 1, 8, 5, 9, 0}),
              QStringLiteral("20130601080509.xlsx"));

    CXListCtrl list;
    FillList(list, {"No."}, {{"1"}});
    ScopedMessageBoxAnswers boxes;
    CListSheetExport(Answer("")).Export(list, T(29102));
    ASSERT_EQ(asked_.size(), 1u);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The name was made just before; allow for the second turning over.
    EXPECT_TRUE(asked_[0].name.endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(asked_[0].name.startsWith(QString::asprintf("%04d%02d%02d", now.wYear, now.wMonth, now.wDay)));
    EXPECT_TRUE(testsupport::FolderNames(root_).empty());
}

TEST_F(SheetExportTest, AFolderAsTargetIsRefusedAndAMissingFolderChainIsMade) {
    CXListCtrl list;
    FillList(list, {"No."}, {{"1"}});
    const std::string folder = NewFolder("taken.xlsx");
    // With a file inside, a folder that was emptied or replaced would show.
    testsupport::WriteFile(folder + "/inside", "kept");
    {
        ScopedMessageBoxAnswers boxes({IDOK});
        CListSheetExport(Answer(folder)).Export(list, T(29102));
        ASSERT_EQ(boxes.Questions().size(), 1u);
        EXPECT_EQ(boxes.Questions()[0].text, T(35054));
    }
    EXPECT_EQ(testsupport::FolderNames(folder), std::vector<std::string>{"inside"});
    EXPECT_EQ(testsupport::FolderNames(root_), std::vector<std::string>{"taken.xlsx"});

    const std::string deep = root_ + "/a/b/c/log.xlsx";
    ScopedMessageBoxAnswers boxes({IDOK});
    CListSheetExport(Answer(deep)).Export(list, T(29102));
    const auto sheet = ReadXlsx(deep);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Texts(), (Rows{{"No."}, {"1"}}));
}

TEST_F(SheetExportTest, TooLongACellFailsWithoutAFile) {
    const std::string path = root_ + "/long.xlsx";
    SheetWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.AddSheet("29102"));
    ASSERT_TRUE(writer.AppendRow({std::string(SheetWriter::kMaxCellChars, 'y')}));
    // The limit itself passes and one character more fails. The failure is remembered: Close
    // reports it and leaves no file, though a good row had gone in before.
    EXPECT_FALSE(writer.AppendRow({std::string(SheetWriter::kMaxCellChars + 1, 'y')}));
    const auto error = writer.Close();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(testsupport::FolderNames(root_).empty());
}

TEST_F(SheetExportTest, AWriteFailingUnderAFileSizeLimitLeavesTheOldFileAndNoTemporaryFile) {
    CXListCtrl list;
    FillList(list, {"No.", "User", "Time", "Operation", "Detail"}, {});
    // A workbook is compressed, so it takes a great many rows of text to exceed the 64 KiB limit
    // set below.
    for (int r = 0; r < 100000; ++r) {
        list.InsertItem(r, QString::number(r + 1));
        list.SetItemText(r, 4, QStringLiteral("a detail text that makes the sheet large"));
    }
    const std::string folder = NewFolder("limited");
    const std::string path = folder + "/old.xlsx";
    testsupport::WriteFile(path, "previous bytes");

    // The size limit is set in a child, because it holds for the whole process and a lowered hard
    // limit cannot be raised again without privilege.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Ignored, it lets the write past the limit fail
        // with an error that the export can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        QString shown;
        SetMessageBoxHandler([&](const QString& text, UINT) {
            shown = text;
            return IDOK;
        });
        CListSheetExport([&](const QString&, const QString&, const QString&) { return QString::fromStdString(path); })
            .Export(list, T(292000));
        // _exit skips destructors and exit handlers, so the parent's fixture and test report are
        // not wound up a second time in the child. Code 0 means the message was text 35052, a line
        // break and some reason after it.
        _exit(shown.startsWith(T(35052) + QLatin1Char('\n')) && shown.size() > T(35052).size() + 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if the child was killed by a signal, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not shown";
    // The old bytes must survive whole, so the target may not be touched until the new workbook is
    // complete.
    EXPECT_EQ(testsupport::ReadFile(path), "previous bytes");
    EXPECT_EQ(testsupport::FolderNames(folder), std::vector<std::string>{"old.xlsx"});
}

}  // namespace
