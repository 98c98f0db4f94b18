// Ties the converter's life to its player's. The player's death arrives as
// SIGTERM (the parent-death signal), as does the player's own stop. Until the
// conversion starts nothing of the output exists, so the signal ends the
// process at once, even inside a long open in the engine; from then on it
// only marks the run, and the main loop stops the engine, which removes its
// partial file. The player starts converters from its scheduler thread,
// which outlives them, so the signal never comes from a thread's end alone.
// Used by the program's main thread; the handler touches only atomics.
#pragma once

// Installs the handler and asks for the parent-death signal. False when the
// player was already gone before that took hold: the converter must leave.
bool TieToPlayer();

// From now on a SIGTERM only marks the run (the engine has an output open).
void ConversionStarting();

// True once a SIGTERM has arrived.
bool PlayerEndedTheRun();
