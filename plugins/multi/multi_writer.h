// The writer choice of avsrc_multi, by the output's extension.
#pragma once

#include "media_source/file_write.h"

// ".264" (the first four characters of the file name's extension, any
// case, so ".2640" too) gives a .264 writer; ".avi" an AVI writer of type 1
// for recording names beginning with 'I' (the engine's temporary name
// "<stem>.part.avi" judged by "<stem>.avi"), else of type 2; everything else
// none. The sound's format tag follows the sound in both. Not yet opened.
CFileWrite* CreateMultiWriter(const char* path);
