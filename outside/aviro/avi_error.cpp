/*
 * Keeps the last error number and the errno behind it per thread, and turns numbers into texts.
 * SetError stores both and logs the failure; ErrorText reads the stored errno, so a text asked for
 * later carries the reason of the latest failure on that thread.
 */
#include "outside/aviro/avi_error.h"

#include <cerrno>
#include <cstring>

#include "foundation/helpers/log.h"
#include "outside/aviro/aviro.h"

namespace aviro {
namespace {

thread_local int tl_error = kAviErrNone;
thread_local int tl_errno = 0;

// The error number is the index, so the order is fixed; the last entry also serves numbers outside
// the table, such as -1 or 99.
const char* const kErrorTexts[] = {
    "aviro - No Error",
    "aviro - AVI file size limit reached",
    "aviro - Error opening AVI file",
    "aviro - Error reading from AVI file",
    "aviro - Error writing to AVI file",
    "aviro - Error writing index (file may still be useable)",
    "aviro - Error closing AVI file",
    "aviro - Operation (read/write) not permitted",
    "aviro - Out of memory (malloc failed)",
    "aviro - Not an AVI file",
    "aviro - AVI file has no header list (corrupted?)",
    "aviro - AVI file has no MOVI list (corrupted?)",
    "aviro - AVI file has no video data",
    "aviro - operation needs an index",
    "aviro - Unkown Error",
};
constexpr int kErrorTextCount = sizeof kErrorTexts / sizeof kErrorTexts[0];

}  // namespace

int LastError() { return tl_error; }

void SetError(int number, int line) {
    // Callers fail right after the call that set errno, or after a read
    // that reached the end of the file and cleared it.
    tl_errno = errno;
    tl_error = number;
    // tl_errno has to be set before this, as ErrorText builds the logged text from it.
    CLog::Write(CLog::GetInstance(), 2, "aviro error %d at line %d: %s", number, line, ErrorText(number).c_str());
}

void ClearError() { tl_error = kAviErrNone; }

std::string ErrorText(int number) {
    const char* text = kErrorTexts[number >= 0 && number < kErrorTextCount ? number : kErrorTextCount - 1];
    if (number < kAviErrOpen || number > kAviErrClose) return text;
    return std::string(text) + " - " + (tl_errno != 0 ? strerror(tl_errno) : "the file ends early");
}

}  // namespace aviro
