// The writer factory of the modules that only read: no writer, so
// ZIDERO_InitWriteFile gives null and the other write exports see a null
// handle.
#pragma once

#include "media_source/file_write.h"

CFileWrite* CreateNoWriter(const char* path);
