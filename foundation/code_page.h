// Conversions between wide text, ANSI (CP_ACP) and UTF-8 as C texts, in two
// shapes: allocating (the caller frees *out with delete[]) and into a
// caller's buffer. Sources are read up to and including their terminator.
// Capacities and results count units of the output: wchar_t for wide, bytes
// for narrow. Results include the terminator; 0 means failure.
#pragma once

// Allocating shape. A null source or out, or a failed conversion, gives 0 and
// leaves *out alone.
int Utf8ToWideAlloc(const char* source, wchar_t** out);
int AnsiToWideAlloc(const char* source, wchar_t** out);
int WideToAnsiAlloc(const wchar_t* source, char** out);
int WideToUtf8Alloc(const wchar_t* source, char** out);
int Utf8ToAnsiAlloc(const char* source, char** out);
int AnsiToUtf8Alloc(const char* source, char** out);

// Buffer shape. Every failure (a null source or destination, a text that
// does not fit or cannot be converted) gives 0 and leaves a destination of
// capacity 1 or more "", so a caller that ignores the 0 still reads a
// terminated text.
int Utf8ToWideBuf(const char* source, wchar_t* destination, int capacity);
int AnsiToWideBuf(const char* source, wchar_t* destination, int capacity);
int WideToAnsiBuf(const wchar_t* source, char* destination, int capacity);
int WideToUtf8Buf(const wchar_t* source, char* destination, int capacity);
// The wide intermediate is sized from the text, so no length limit applies.
int Utf8ToAnsiBuf(const char* source, char* destination, int capacity);
int AnsiToUtf8Buf(const char* source, char* destination, int capacity);

// True when the file starts with the bytes EF BB BF; false when it cannot be
// read or is shorter.
bool HasUtf8Bom(const char* path);
