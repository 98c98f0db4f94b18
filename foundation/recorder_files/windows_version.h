// Which Windows version the program runs on. It never runs on Windows, so
// every test is false; a caller choosing a layout by IsWindows7 takes the
// value meant for the other systems.
#pragma once

inline bool IsWinNT5OrLater() { return false; }
inline bool IsWindows2000() { return false; }
inline bool IsWindowsXP() { return false; }
inline bool IsWinVistaOrLater() { return false; }
inline bool IsWindows7() { return false; }
