// Splits a Windows command line into its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// Splits `text` by the rules of the Windows shell's argument splitter, so a
// command line written for Windows reaches the program as it would there:
// - the first argument (the program) runs to the next space or tab, or when
//   it starts with '"', to the next '"'; backslashes are plain there;
// - after it, space and tab separate arguments outside quotes, and '"'
//   opens and closes quoted runs; "" inside a quoted run gives a literal '"'
//   and ends the run; an argument written as "" is empty;
// - 2n backslashes before '"' give n backslashes and the quote takes its
//   part; 2n+1 give n backslashes and a literal '"'; backslashes not
//   followed by '"' stay as they are.
// An empty text gives no arguments.
std::vector<std::string> SplitWindowsCommandLine(std::string_view text);

}  // namespace core
