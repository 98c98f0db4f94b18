// Appending to the operation log from anywhere in the program, and the text
// of the login row.
#pragma once

#include <string>

// One row with the current user, the code and the text (null as empty) in
// the process-wide log. Any thread; failures are silent.
void WriteOperationLog(int code, const wchar_t* text);

// "computer: Host <host name>,IP <first IPv4 address>", the address left out
// when the host has none. Made once per run.
std::wstring GetHostDescription();
