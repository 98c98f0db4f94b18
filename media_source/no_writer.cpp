/*
 * Ignores the path and returns null, so nothing is created.
 */
#include "media_source/no_writer.h"

CFileWrite* CreateNoWriter(const char*) { return nullptr; }
