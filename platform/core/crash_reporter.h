// Writes a text report when the process dies of SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT or an uncaught exception, then lets it die by its signal.
// Everything the handler needs is prepared at installation, so the handler
// itself makes only async-signal-safe calls and loads nothing.
#pragma once

namespace core {

// Installs the handlers (again with a new name when called twice). Reports go
// to $XDG_STATE_HOME/CorvanePlayer/Mdump/, or to $TMPDIR (else /tmp/) when
// that folder cannot be made, as "<name>_yyyy_mm_dd hh-mm-ss.dmp" in local
// time. Threads started through core::Thread afterwards get their own
// alternate signal stack, so a stack overflow is reported too.
void InstallCrashReporter(const char* name);

}  // namespace core
