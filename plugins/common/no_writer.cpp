/*
 * Answers every request for a writer with null, whatever the path.
 */
#include "plugins/common/no_writer.h"

CFileWrite* CreateNoWriter(const char*) { return nullptr; }
