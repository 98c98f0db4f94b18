// Version texts. Only the program's own file carries a version here: the
// project version, from the build.
#pragma once

// The project version into `out` (callers give MAX_PATH bytes).
void GetExeFileVersionA(char* out);
// The project version when `file` is the running program file; `out` is
// left as it was for any other file.
void GetFileVersionTextA(const char* file, char* out);
