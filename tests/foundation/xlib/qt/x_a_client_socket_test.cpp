// The asynchronous client against servers this test runs on 127.0.0.1, its
// notices collected on the GUI thread: queued sends in order, a full queue,
// failed connects, a closing peer, Close while the threads wait, and a
// socket destroyed before its notices arrive.
#include "foundation/xlib/qt/x_a_client_socket.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/xlib/qt/x_util_window.h"
#include "tests/support/loopback_server.h"

namespace {

using testsupport::LoopbackServer;
using testsupport::ReadExactly;
using testsupport::WriteAll;
using SteadyClock = std::chrono::steady_clock;

// Drives the asynchronous client through a subclass that writes each notice into a list, which the
// tests then compare. The notices run only while this thread handles Qt events, so WaitFor keeps
// the event loop turning until a list has the expected content. The server handlers run beside the
// test, so a test joins the server before it reads what a handler stored. This counter outlives
// the sockets, so it can still be read after one has been deleted.
std::atomic<int> noticesOfDestroyedSockets{0};

class RecordingSocket : public xAClientSocket {
public:
    std::vector<int> connects;
    std::vector<int> sends;
    std::vector<int> receives;
    // Counts notices that arrive after the test let this socket go.
    bool forgotten = false;

protected:
    void OnConnect(int connected) override { Note(connects, connected); }
    void OnSend(int bytes) override { Note(sends, bytes); }
    void OnReceive(int bytes) override { Note(receives, bytes); }

private:
    // Each list holds the notice values in order of arrival: 1 or 0 for a connect, a byte count
    // for a send or receive. The counter is raised first and lives outside the object.
    void Note(std::vector<int>& list, int value) {
        if (forgotten) ++noticesOfDestroyedSockets;
        list.push_back(value);
    }
};

// Gives up after 20 seconds and returns false, so a lost notice fails the test and does not hang
// it.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20'000); }

TEST(xAClientSocket, ASendBeforeTheConnectionGoesOutOnceConnectedAndSendsArriveInOrder) {
    LoopbackServer server;
    std::string received;
    server.Serve([&received](int fd) { received = ReadExactly(fd, 3 + 1 + 2 + 3); });
    RecordingSocket socket;
    ASSERT_TRUE(socket.Send("abc", 3));
    socket.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(WaitFor([&] { return socket.connects.size() == 1; }));
    EXPECT_EQ(socket.connects[0], 1);
    // Waits for the early send's own notice, so that the three sends below start from a connected,
    // idle client.
    ASSERT_TRUE(WaitFor([&] { return socket.sends.size() == 1; }));
    ASSERT_TRUE(socket.Send("d", 1));
    ASSERT_TRUE(socket.Send("ef", 2));
    ASSERT_TRUE(socket.Send("ghi", 3));
    ASSERT_TRUE(WaitFor([&] { return socket.sends.size() == 4; }));
    EXPECT_EQ(socket.sends, (std::vector<int>{3, 1, 2, 3}));
    server.Join();
    EXPECT_EQ(received, "abcdefghi");
}

TEST(xAClientSocket, AFullQueueRefusesTheNextSendAndEverythingQueuedArrivesInOrder) {
    LoopbackServer server;
    core::Event startReading(true, false);
    // 32 MiB is meant to be more than the socket buffers take while the server is not reading, so
    // this send stays unfinished and the later ones pile up behind it.
    const std::string big(32u << 20, 'B');
    std::string received;
    server.Serve([&](int fd) {
        startReading.Wait(INFINITE);
        received = ReadExactly(fd, big.size() + 9);
    });
    RecordingSocket socket;
    socket.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(WaitFor([&] { return socket.connects.size() == 1; }));
    ASSERT_TRUE(socket.Send(big.data(), static_cast<int32_t>(big.size())));
    // Together with the big block these make ten accepted sends, and the eleventh is refused. The
    // variable c changes on each pass, so "123456789" can only arrive if Send takes the byte
    // before it returns.
    for (char c = '1'; c <= '9'; ++c) EXPECT_TRUE(socket.Send(&c, 1)) << c;
    EXPECT_FALSE(socket.Send("x", 1));
    // Reading may start only after the refusal was checked; otherwise the queue could drain and
    // accept the extra send.
    startReading.Set();
    ASSERT_TRUE(WaitFor([&] { return socket.sends.size() == 10; }));
    EXPECT_EQ(socket.sends.front(), static_cast<int>(big.size()));
    server.Join();
    ASSERT_EQ(received.size(), big.size() + 9);
    EXPECT_EQ(received.substr(big.size()), "123456789");
    // Once the queue has drained, the client accepts sends again.
    EXPECT_TRUE(socket.Send("again", 5));
}

TEST(xAClientSocket, ARefusedConnectReportsZeroWithTheErrorText) {
    RecordingSocket socket;
    // Two tries 10 ms apart still lead to a single connect notice, with the value 0.
    socket.SetConnectRetry(2, 10);
    socket.Connect("127.0.0.1", testsupport::UnusedLoopbackPort());
    ASSERT_TRUE(WaitFor([&] { return socket.connects.size() == 1; }));
    EXPECT_EQ(socket.connects[0], 0);
    EXPECT_FALSE(socket.GetLastErrorText().empty());
}

TEST(xAClientSocket, ReceivedBytesAreBufferedAndAClosingPeerReportsZero) {
    LoopbackServer server;
    server.Serve([](int fd) { WriteAll(fd, "hello"); });
    RecordingSocket socket;
    socket.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(WaitFor([&] { return !socket.receives.empty() && socket.receives.back() == 0; }));
    int total = 0;
    // TCP may deliver the five bytes in several pieces, so the sum is checked and not the number
    // of notices. The closing 0 adds nothing.
    for (const int bytes : socket.receives) total += bytes;
    EXPECT_EQ(total, 5);
    xAutoLock hold(&socket.GetReceiveLock());
    char out[5];
    // The result is false although all five bytes were copied out, so false does not mean that the
    // read failed.
    EXPECT_FALSE(socket.GetReceiveBuffer().ReadFront(out, 5));
    EXPECT_EQ(std::string(out, 5), "hello");
}

TEST(xAClientSocket, CloseReturnsQuicklyDuringAConnectPauseAndABlockedReceive) {
    RecordingSocket pausing;
    pausing.SetConnectRetry(3, 60'000);
    pausing.Connect("127.0.0.1", testsupport::UnusedLoopbackPort());
    // Leaves time for the first try to be refused, so that Close meets the client in its 60-second
    // pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto start = SteadyClock::now();
    EXPECT_TRUE(pausing.Close());
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(1));

    LoopbackServer server;
    core::Event done(true, false);
    // The handler keeps the connection open and sends nothing, which leaves the client's receive
    // blocked until Close.
    server.Serve([&done](int) { done.Wait(INFINITE); });
    RecordingSocket receiving;
    receiving.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(WaitFor([&] { return receiving.connects.size() == 1; }));
    start = SteadyClock::now();
    EXPECT_TRUE(receiving.Close());
    EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(1));
    done.Set();
    // Gives late notices a chance to run before the lists are checked: Close must cause neither a
    // connect result nor a receive notice of 0.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pausing.connects.empty());
    EXPECT_TRUE(receiving.receives.empty());
}

TEST(xAClientSocket, ASocketDestroyedWithNoticesQueuedRunsNone) {
    LoopbackServer server;
    server.Serve([](int fd) { WriteAll(fd, "data"); });
    auto* socket = new RecordingSocket;
    // Set before connecting, so any notice that does run is counted.
    socket->forgotten = true;
    socket->Connect("127.0.0.1", server.Port());
    // No event is processed while the notices queue up.
    for (;;) {
        // Polls the buffer directly, because WaitFor would handle events and deliver the very
        // notices that must stay queued. The lock is released before the sleep so that the
        // receiving side can add its bytes.
        xAutoLock hold(&socket->GetReceiveLock());
        if (socket->GetReceiveBuffer().GetLength() == 4) break;
        hold.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    delete socket;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(noticesOfDestroyedSockets, 0);
}

TEST(xUtilWindow, DeliversOnlyTheNumbersItWasGiven) {
    // Static, so the callback can reach it without a capture.
    static std::vector<UINT> seen;
    xUtilWindow* window = CreateUtilWindow(
        [](UINT message, WPARAM, LPARAM) -> LRESULT {
            seen.push_back(message);
            return 0;
        },
        {WM_USER + 1});
    PostAppMessage(window->Target(), WM_USER + 1, 0, 0);
    PostAppMessage(window->Target(), WM_USER + 2, 0, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, std::vector<UINT>{WM_USER + 1});
    DestroyUtilWindow(window);
}

}  // namespace
