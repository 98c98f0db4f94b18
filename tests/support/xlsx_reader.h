// Reads back a workbook the program wrote (.xlsx), independent of the writer:
// the zip's central directory, each member inflated with zlib and its CRC-32
// checked, then the workbook, the first sheet and the shared strings parsed
// as XML. Only what the tests look at: the first sheet's name and every
// cell's text and kind.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

enum class XlsxCellKind { Shared, Inline, Other };

struct XlsxCell {
    std::string text;  // UTF-8
    XlsxCellKind kind = XlsxCellKind::Other;
};

struct XlsxSheet {
    std::string name;
    // Rows from the top, cells from the left; cells the file leaves out are
    // empty texts of kind Other.
    std::vector<std::vector<XlsxCell>> rows;

    // The texts alone.
    std::vector<std::vector<std::string>> Texts() const;
};

// The members of a zip file, by name; none when the archive is damaged or a
// member's CRC does not match.
std::optional<std::map<std::string, std::string>> ReadZipMembers(const std::string& path);

// The first sheet of the workbook; none when any part cannot be read. `error`
// says why.
std::optional<XlsxSheet> ReadXlsx(const std::string& path, std::string* error = nullptr);

}  // namespace testsupport
