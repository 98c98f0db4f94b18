// The AVI libraries' error number, kept per thread, and its texts. Every
// failure also leaves one diagnostic line in the module's log.
#pragma once

#include <string>

namespace aviro {

int LastError();
// Sets the error number, remembers errno for the texts of 2 to 6 and logs
// the number with the source line that failed.
void SetError(int number, int line);
void ClearError();
// "aviro - ..." for 0 to 14, the last text for any other number; 2 to 6 end
// in " - " and the system's text of the error remembered with them.
std::string ErrorText(int number);

}  // namespace aviro

#define AVIRO_FAIL(number) ::aviro::SetError((number), __LINE__)
