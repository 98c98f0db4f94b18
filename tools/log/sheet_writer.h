// Writes one workbook of text cells (.xlsx) through libxlsxwriter: one sheet,
// rows appended in order, every cell a string as it stands (never a number or
// a formula). The workbook is built under a temporary name in the target's
// folder and renamed over the target only when it was written completely, so
// a failure leaves no file and a previous file keeps its bytes. Qt-free;
// texts are UTF-8. One thread at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;

// A sheet name the workbook accepts: the characters []:*?/\ become '_',
// apostrophes at either end go, the name is cut to 31 characters (never
// inside a UTF-8 sequence), and an empty name becomes "Sheet1".
std::string SanitizeSheetName(std::string_view title);

class SheetWriter {
public:
    // The most rows a sheet holds below its header row, and the longest cell.
    static constexpr size_t kMaxDataRows = 1048575;
    static constexpr size_t kMaxCellChars = 32767;

    SheetWriter() = default;
    // An unfinished workbook is dropped and its temporary file removed.
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // Each call returns false once anything has failed; Close then reports
    // the first failure.
    bool Open(const std::string& path);
    // The title goes through SanitizeSheetName.
    bool AddSheet(std::string_view title);
    bool AppendRow(const std::vector<std::string>& cells);
    // Writes the workbook and renames it over the target. No value on
    // success, else the error text; the temporary file is gone either way.
    std::optional<std::string> Close();

    size_t RowsWritten() const { return row_; }
    const std::string& SheetName() const { return sheetName_; }

private:
    bool Fail(std::string error);
    void Discard();

    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::string target_;
    std::string temporary_;
    std::string tmpdir_;
    std::string sheetName_;
    std::string error_;
    size_t row_ = 0;
};
