// A check of a workbook libxlsxwriter reported as written. The library does
// not look at the results of its writes into its temporary files, so a full
// disk or a file-size limit can leave a sheet cut short inside a zip that
// looks sound; the check inflates the sheet and looks for its closing tag.
#pragma once

#include <string>

// True when the zip at `path` holds `member`, deflated or stored, inflating
// to its recorded size and ending with `closingTag` (white space after it
// allowed).
bool ZipMemberEndsWith(const std::string& path, const std::string& member, const std::string& closingTag);
