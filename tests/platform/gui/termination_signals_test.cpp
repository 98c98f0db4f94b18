// SIGTERM and SIGINT reach the callback on the GUI thread through the event
// loop, and the handlers in place before come back afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <thread>

#include "platform/gui/termination_signals.h"

namespace {

void PreviousHandler(int) {}

bool HandlerIs(int signal, void (*handler)(int)) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == handler;
}

TEST(TerminationSignalsTest, EachSignalRunsTheCallbackInTheEventLoopAndTheOldHandlersReturn) {
    std::signal(SIGTERM, PreviousHandler);
    std::signal(SIGINT, PreviousHandler);
    {
        std::vector<int> received;
        const std::thread::id gui = std::this_thread::get_id();
        bool onGuiThread = true;
        TerminationSignals installed([&](int signal) {
            received.push_back(signal);
            onGuiThread = onGuiThread && std::this_thread::get_id() == gui;
        });
        ASSERT_TRUE(installed.IsInstalled());
        for (const int signal : {SIGTERM, SIGINT}) {
            // Sent from another thread, as a signal may arrive on any.
            std::thread([signal] { kill(getpid(), signal); }).join();
            EXPECT_TRUE(received.empty() || received.back() != signal);
            QElapsedTimer timer;
            timer.start();
            while ((received.empty() || received.back() != signal) && timer.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            ASSERT_FALSE(received.empty());
            EXPECT_EQ(received.back(), signal);
        }
        EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
        EXPECT_TRUE(onGuiThread);
        // A second instance while one is in place installs nothing.
        TerminationSignals second([](int) {});
        EXPECT_FALSE(second.IsInstalled());
    }
    EXPECT_TRUE(HandlerIs(SIGTERM, PreviousHandler));
    EXPECT_TRUE(HandlerIs(SIGINT, PreviousHandler));
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
