// The writer choice of the disk module: every ".avi" path (the first four
// characters of its extension, any case) gets the AVI writer of the
// recorders' library (type 2), whatever its name; nothing else is written,
// ".264" included. Not yet opened.
#pragma once

#include "media_source/file_write.h"

CFileWrite* CreateDiskWriter(const char* path);
