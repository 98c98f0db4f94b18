// SIGTERM and SIGINT turned into a call on the GUI thread, as a desktop
// logout closes a window: the signal handler only writes one byte to a
// pipe, and a socket notifier on the pipe's other end runs the callback in
// the event loop. One instance at a time; the previous handlers come back
// when it goes.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up (logged).
    bool IsInstalled() const { return installed_; }

private:
    void OnReadable();

    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool ownsPipe_ = false;
    bool installed_ = false;
};
