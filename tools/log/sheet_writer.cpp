/*
 * Builds a workbook in a fixed order of calls: Open, AddSheet once, AppendRow for each row, then
 * Close. Fail keeps the first error in error_, and the later steps stop when they find one, so a
 * caller may chain them and ask only Close. Discard releases the library's workbook and the
 * temporary file, and resets both members so that it can run again from the destructor.
 */
#include "tools/log/sheet_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <xlsxwriter.h>

#include "foundation/helpers/temp_files.h"
#include "platform/core/atomic_file.h"
#include "tools/log/workbook_check.h"

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string SanitizeSheetName(std::string_view title) {
    std::string name;
    name.reserve(title.size());
    // strchr also finds the terminating zero of its set, so a zero byte in the title is excluded
    // by hand. Working byte by byte is fine, since the replaced characters are ASCII and do not
    // occur inside a longer UTF-8 sequence.
    for (char c : title) name += std::strchr("[]:*?/\\", c) && c != '\0' ? '_' : c;
    while (!name.empty() && name.front() == '\'') name.erase(name.begin());
    while (!name.empty() && name.back() == '\'') name.pop_back();
    constexpr size_t kMaxChars = 31;
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsUtf8Continuation(name[i])) continue;
        // Here i is the first byte of the 32nd character, so the cut keeps 31 whole ones: forty
        // two-byte letters are cut at byte 62.
        if (++characters > kMaxChars) {
            name.resize(i);
            break;
        }
    }
    // A cut may leave an apostrophe at the end.
    while (!name.empty() && name.back() == '\'') name.pop_back();
    return name.empty() ? std::string("Sheet1") : name;
}

SheetWriter::~SheetWriter() { Discard(); }

bool SheetWriter::Fail(std::string error) {
    if (error_.empty()) error_ = std::move(error);
    return false;
}

void SheetWriter::Discard() {
    if (workbook_) lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    sheet_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool SheetWriter::Open(const std::string& path) {
    if (!error_.empty() || workbook_) return Fail("the workbook is already open");
    target_ = path;
    const int fd = core::CreateTemporaryBeside(path, temporary_);
    if (fd < 0) return Fail(std::string("cannot create a file beside ") + path + ": " + std::strerror(errno));
    // Creating the file reserves the name; the library opens it by path, so this descriptor is not
    // needed.
    close(fd);
    tmpdir_ = TempFolderPath();
    lxw_workbook_options options{};
    // In constant-memory mode the library writes a row out once a later one begins, so memory does
    // not grow with the list, but rows must come in ascending order.
    options.constant_memory = LXW_TRUE;
    // The option takes a mutable char pointer, so the folder is held in a member whose buffer
    // lasts beyond this call.
    options.tmpdir = tmpdir_.empty() ? nullptr : tmpdir_.data();
    workbook_ = workbook_new_opt(temporary_.c_str(), &options);
    if (!workbook_) {
        Discard();
        return Fail(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    }
    return true;
}

bool SheetWriter::AddSheet(std::string_view title) {
    if (!error_.empty()) return false;
    if (!workbook_ || sheet_) return Fail("the workbook takes one sheet after Open");
    sheetName_ = SanitizeSheetName(title);
    const lxw_error checked = workbook_validate_sheet_name(workbook_, sheetName_.c_str());
    if (checked != LXW_NO_ERROR) return Fail(lxw_strerror(checked));
    sheet_ = workbook_add_worksheet(workbook_, sheetName_.c_str());
    if (!sheet_) return Fail(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    return true;
}

bool SheetWriter::AppendRow(const std::vector<std::string>& cells) {
    if (!error_.empty()) return false;
    if (!sheet_) return Fail("no sheet to write to");
    // The header is row 0, so the sheet's last row holds data row kMaxDataRows.
    if (row_ > kMaxDataRows) return Fail(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    for (size_t column = 0; column < cells.size(); ++column) {
        // The library refuses a cell over 32,767 characters and a column
        // beyond the sheet; an empty text makes no cell.
        const lxw_error written = worksheet_write_string(sheet_, static_cast<lxw_row_t>(row_),
                                                         static_cast<lxw_col_t>(column), cells[column].c_str(),
                                                         nullptr);
        if (written != LXW_NO_ERROR) return Fail(lxw_strerror(written));
    }
    // Counted only after every cell was accepted, so RowsWritten leaves out a row that failed
    // midway.
    ++row_;
    return true;
}

std::optional<std::string> SheetWriter::Close() {
    if (error_.empty() && !sheet_) Fail("no sheet was added");
    if (!error_.empty()) {
        Discard();
        return error_;
    }
    const lxw_error closed = workbook_close(workbook_);
    workbook_ = nullptr;  // freed by the close, also when it failed
    sheet_ = nullptr;
    if (closed != LXW_NO_ERROR) {
        Fail(lxw_strerror(closed));
        Discard();
        return error_;
    }
    // Checked before the rename, so that a sheet cut short does not replace the previous file.
    if (!ZipMemberEndsWith(temporary_, "xl/worksheets/sheet1.xml", "</worksheet>")) {
        Fail("the sheet was not written completely");
        Discard();
        return error_;
    }
    // Both names lie in the same folder, so the rename swaps the file in one step without copying.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail(std::string("cannot replace ") + target_ + ": " + std::strerror(errno));
        Discard();
        return error_;
    }
    // The name is given up, so that the destructor's Discard has nothing to unlink.
    temporary_.clear();
    return std::nullopt;
}
