/*
 * Supplies the base writer's destructor and its default answer of 0 to IsNormalAvi.
 */
#include "media_source/file_write.h"

CFileWrite::~CFileWrite() = default;

int CFileWrite::IsNormalAvi() { return 0; }
