#include "outside/tarvikconvert/program/player_lifetime.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "outside/tarvikconvert/program/converter_run.h"

namespace {

volatile sig_atomic_t g_terminated = 0;
volatile sig_atomic_t g_converting = 0;

void OnTerminate(int) {
    g_terminated = 1;
    if (g_converting == 0) _exit(kConverterAborted);
}

}  // namespace

bool TieToPlayer() {
    const pid_t player = getppid();
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigaction(SIGTERM, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A player that died before the signal was asked for sends none: the
    // converter has been handed to another parent by then.
    return player != 1 && getppid() == player;
}

void ConversionStarting() { g_converting = 1; }

bool PlayerEndedTheRun() { return g_terminated != 0; }
