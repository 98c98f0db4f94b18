// The program's scratch folder for files it can throw away (report pages,
// thumbnails and video-wall bitmaps): "Temp/" in the per-user cache folder.
#pragma once

#include <string>
#include <string_view>

// The folder with a trailing '/', created 0700 when missing; "" when it
// cannot be made.
std::string TempFolderPath();

// A path in the temporary folder, free when made and not existing on return:
// the Windows temporary-name rule (at most the first three characters of
// `prefix`, a hexadecimal number, ".TMP") followed by `suffix`, as
// "pre1A2B.TMP.bmp" for "preview" and ".bmp". Neither the bare nor the
// suffixed name was in use. "" when the folder cannot be made or no name is
// free.
std::wstring MakeTempFilePath(std::wstring_view prefix, std::wstring_view suffix);

// Deletes every file of the temporary folder matching "*.bmp" in any letter
// case. Links are removed as links, folders stay; failures are ignored. The
// folder is created when missing.
void DeleteTempBitmaps();
