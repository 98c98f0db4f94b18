/*
 * Carries signals out of the handler through a process-wide non-blocking pipe. The constructor
 * opens the pipe before installing the handler that writes to it, and the notifier then wakes
 * OnReadable to drain it. The destructor restores the former handlers before it closes the pipe,
 * so a late signal does not reach a closed descriptor.
 */
#include "platform/gui/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};

void WriteSignalByte(int signal) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Nothing else is allowed in a handler; a full pipe already holds a
    // pending close.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // A pipe that is already open belongs to another instance; ownsPipe_ stays false, so this
    // one's destructor leaves it alone.
    if (g_pipe[0] != -1 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "TerminationSignals: no pipe for the signals\n");
        return;
    }
    ownsPipe_ = true;
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &g_previousTerm) != 0 || ::sigaction(SIGINT, &action, &g_previousInt) != 0) {
        std::fprintf(stderr, "TerminationSignals: the handlers could not be set\n");
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    installed_ = true;
}

TerminationSignals::~TerminationSignals() {
    if (installed_) {
        ::sigaction(SIGTERM, &g_previousTerm, nullptr);
        ::sigaction(SIGINT, &g_previousInt, nullptr);
    }
    notifier_.reset();
    if (ownsPipe_) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void TerminationSignals::OnReadable() {
    unsigned char byte = 0;
    int last = 0;
    // The empty non-blocking pipe ends the loop. Signals that arrived together give one call with
    // the latest: SIGTERM then SIGINT reports SIGINT.
    while (::read(g_pipe[0], &byte, 1) == 1)
        last = byte;
    if (last != 0 && onSignal_)
        onSignal_(last);
}
