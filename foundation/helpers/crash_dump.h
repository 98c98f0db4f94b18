// The program's crash handler: a fatal signal or an uncaught exception leaves
// a text report in Mdump/ and the process still dies by its signal.
#pragma once

// Installs the handler for the whole process; reports are named after `name`
// ("Application" when null). Only the program calls it, never a plug-in.
void InstallCrashDumpHandler(const char* name);
