// The converter program's whole run: checks its command line and segment,
// reads its secrets from standard input and its task from its slot, converts
// through the engine and reports progress and the end in its status slot.
// Runs on the program's main thread; the engine's callback only stores the
// latest state, so a slow player never holds the conversion up.
//
//   state      | event                                   | next      | done
//   start      | the player already gone                 | exit 3    | nothing written
//   checking   | bad arguments, segment or place         | exit 2    | nothing written
//   checking   | SIGTERM or the player gone (also while  | exit 3    | at once, from the signal: nothing written
//              | the engine opens the files)             |           |
//   checking   | bad task or the engine refuses it       | ending    | end {1, 1}
//   converting | progress, new-report 0                  | converting| report {0, ms}, ring
//   converting | engine ends                             | ending    | end {1, 0/1}
//   any        | in use 0, SIGTERM or the player gone    | exit 3    | engine stopped, slot untouched
//   ending     | report acknowledged                     | exit 0/1  | end posted with done 1, ring
#pragma once

#include <string>
#include <vector>

inline constexpr int kConverterSucceeded = 0;
inline constexpr int kConverterFailed = 1;
inline constexpr int kConverterBadArguments = 2;
inline constexpr int kConverterAborted = 3;

int RunConverter(const std::vector<std::string>& argv);
