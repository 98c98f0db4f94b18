// The blocking client against servers this test runs on 127.0.0.1: connects
// that fail in each way, data split and joined again, time-outs, a large
// transfer to a slow reader, and a peer that goes away mid-send.
#include "foundation/xlib/x_client_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/xlib/md5_digests.h"
#include "platform/core/error_text.h"
#include "tests/support/loopback_server.h"

namespace {

using testsupport::LoopbackServer;
using testsupport::ReadExactly;
using testsupport::WriteAll;
using SteadyClock = std::chrono::steady_clock;

// Exercises the blocking client from the test's own thread while a handler plays the peer on the
// other end of a loopback connection. Handlers pause, stay silent, read slowly or leave at once,
// to force the split reads, time-outs and short sends that a fast local connection would rarely
// show. Where a handler fills a string, the test joins the server before reading it. Time-outs,
// cancelling and a closed peer can all end a receive early, so the tests check the flag or error
// code beside the count.
void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The digest is 32 hex digits and a closing zero, hence 33 places. Comparing digests also keeps a
// failed check from printing megabytes.
std::string Md5Of(const std::string& bytes) {
    char text[33];
    Md5HexDigest(text, sizeof text, bytes.data(), bytes.size());
    return text;
}

TEST(IsIPv4Address, AcceptsFourNumbersUpTo255) {
    // Each of the four parts needs at least one digit, so "1..2.3" fails although it has three
    // dots. A sign is refused as well.
    const struct {
        const wchar_t* text;
        bool address;
    } cases[] = {
        {L"192.168.1.10", true}, {L"0.0.0.0", true},    {L"255.255.255.255", true},
        {L"256.1.1.1", false},   {L"1.2.3", false},     {L"1.2.3.4.5", false},
        {L"a.b.c.d", false},     {L"1..2.3", false},    {L"", false},
        {L"-1.2.3.4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsIPv4Address(c.text), c.address) << c.text;
    EXPECT_EQ(WinsockStartup(), 0);
    EXPECT_EQ(WinsockCleanup(), 0);
}

TEST(xClientSocket, ConnectFailuresAreRecordedAndNoTriesMeansNoConnection) {
    LoopbackServer server;
    xClientSocket client;
    // With zero tries the call fails without touching the network, which the check for a pending
    // client on the server confirms.
    EXPECT_FALSE(client.ConnectRetry(L"127.0.0.1", server.Port(), 0, 0));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(server.HasPendingClient());

    EXPECT_FALSE(client.ConnectRetry(L"127.0.0.1", testsupport::UnusedLoopbackPort(), 2, 1));
    EXPECT_EQ(client.GetLastErrorCode(), ECONNREFUSED);
    const std::string text = core::SystemErrorText(ECONNREFUSED);
    // Widening byte by byte is enough because this system message is plain ASCII.
    EXPECT_EQ(client.GetLastErrorText(), std::wstring(text.begin(), text.end()));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(client.GetSocket(), -1);

    // A name the resolver refuses without asking the network.
    EXPECT_FALSE(client.Connect(L"", 80));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(ResolveHostIPv4(L""), L"");
}

TEST(xClientSocket, LocalhostResolvesToTheLoopbackAddress) {
    EXPECT_EQ(ResolveHostIPv4(L"localhost"), L"127.0.0.1");
    LoopbackServer server;
    server.Serve([](int fd) { WriteAll(fd, "hi"); });
    xClientSocket client;
    ASSERT_TRUE(client.Connect(L"localhost", server.Port()));
    EXPECT_TRUE(client.IsConnected());
    char out[2];
    EXPECT_EQ(client.ReceiveAll(out, 2), 2);
    client.Close();
    EXPECT_FALSE(client.IsConnected());
}

TEST(xClientSocket, ReceiveAllJoinsPiecesAndStopsWhereThePeerClosed) {
    LoopbackServer server;
    // The pause makes it likely that the first read returns only "abc", so ReceiveAll must go on
    // reading to fill its eight bytes.
    server.Serve([](int fd) {
        WriteAll(fd, "abc");
        Pause(50);
        WriteAll(fd, "defgh");
        WriteAll(fd, "12345");
    });
    xClientSocket client;
    ASSERT_TRUE(client.Connect(L"127.0.0.1", server.Port()));
    char out[8];
    ASSERT_EQ(client.ReceiveAll(out, 8), 8);
    EXPECT_EQ(std::string(out, 8), "abcdefgh");
    // Eight bytes are asked for but the peer closes after five, so the count is short and only the
    // first five places of the array were written.
    EXPECT_EQ(client.ReceiveAll(out, 8), 5);
    EXPECT_EQ(std::string(out, 5), "12345");
    // With nothing left to read, -1 takes the place of a value.
    EXPECT_EQ(client.ReceiveUInt32(), -1);
}

TEST(xClientSocket, ValuesTextsAndStreamsGoOutAsTheirBytes) {
    LoopbackServer server;
    std::string received;
    server.Serve([&received](int fd) {
        // 4 bytes for the number, 6 for three UTF-16 units, 4 for a surrogate pair and 5 for
        // "n=42!", 19 in all.
        received = ReadExactly(fd, 4 + 6 + 4 + 5);
        // The length is given because the text starts with a zero byte, which would otherwise end
        // it at once.
        WriteAll(fd, std::string("\x00\x00\x01\x02", 4));
    });
    xClientSocket client;
    ASSERT_TRUE(client.Connect(L"127.0.0.1", server.Port()));
    // Numbers travel with the highest byte first: 01 02 03 04.
    EXPECT_EQ(client.SendUInt32(0x01020304), 4);
    // Wide texts go out as UTF-16 with the low byte first and no closing zero, and the result
    // counts bytes. U+4E2D is sent as 2D 4E, and the emoji below as D83D DE00, so 3D D8 00 DE.
    EXPECT_EQ(client.SendWString(L"aÄ\u4e2d"), 6);
    EXPECT_EQ(client.SendWString(L"\U0001F600"), 4);
    std::ostringstream stream;
    stream << "n=" << 42 << "!";
    std::string sent;
    EXPECT_TRUE(client.SendStream(stream, sent));
    EXPECT_EQ(sent, "n=42!");
    // 00 00 01 02 with the highest byte first is 1 * 256 + 2 = 258.
    EXPECT_EQ(client.ReceiveUInt32(), 258);
    server.Join();
    EXPECT_EQ(received, std::string("\x01\x02\x03\x04"
                                    "a\0\xc4\0\x2d\x4e"
                                    "\x3d\xd8\x00\xde"
                                    "n=42!",
                                    19));
}

TEST(xClientSocket, AReceiveTimeOutOnASilentPeerReportsItAfterTheTime) {
    LoopbackServer server;
    xClientSocket client;
    ASSERT_TRUE(client.Connect(L"127.0.0.1", server.Port()));
    // The handler waits for a byte and sends none, so the client's receive can only end by its
    // time-out.
    server.Serve([](int fd) { ReadExactly(fd, 1); });
    EXPECT_TRUE(client.SetReceiveTimeout(150));
    char out[4];
    bool timedOut = false;
    const auto start = SteadyClock::now();
    // A count of 0 alone could also mean that the peer closed; the flag tells the two apart.
    EXPECT_EQ(client.Receive(out, 4, timedOut), 0);
    EXPECT_TRUE(timedOut);
    EXPECT_GE(SteadyClock::now() - start, std::chrono::milliseconds(150));

    EXPECT_EQ(client.ReceiveWait(out, 4, 0, timedOut), 0);
    EXPECT_TRUE(timedOut);
    // Sends the byte the handler is waiting for, so that it can finish.
    client.SendAll("x", 1);
}

TEST(xClientSocket, CancelWakesABlockedReceive) {
    LoopbackServer server;
    xClientSocket client;
    ASSERT_TRUE(client.Connect(L"127.0.0.1", server.Port()));
    server.Serve([](int fd) { ReadExactly(fd, 1); });
    // The short pause lets the main thread reach Receive first, so that the cancel has a blocked
    // call to wake.
    std::thread canceller([&client] {
        Pause(20);
        client.Cancel();
    });
    char out[4];
    // Starts as true, so the check below proves that Receive clears the flag when it ends for
    // another reason.
    bool timedOut = true;
    EXPECT_EQ(client.Receive(out, 4, timedOut), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(client.GetLastErrorCode(), ECANCELED);
    canceller.join();
    // The cancel stays in force until ResetCancel: this connect fails although the server is
    // listening, and it must not sit through pauses of 60 seconds.
    EXPECT_FALSE(client.ConnectRetry(L"127.0.0.1", server.Port(), 3, 60'000));
    client.ResetCancel();
    client.SendAll("x", 1);
}

TEST(xClientSocket, SixteenMebibytesReachASlowReaderWhole) {
    std::string payload(16u << 20, '\0');
    // Bytes that vary with their position make a misplaced piece change the digest, which a
    // payload of one repeated byte would hide.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>((i * 2654435761u) >> 13);
    LoopbackServer server;
    std::string received;
    server.Serve([&received, &payload](int fd) {
        while (received.size() < payload.size()) {
            const std::string piece = ReadExactly(fd, 256 * 1024);
            // An empty piece means that the client is gone; without this exit the loop would never
            // reach the full size.
            if (piece.empty()) break;
            received += piece;
            Pause(1);
        }
    });
    xClientSocket client;
    ASSERT_TRUE(client.Connect(L"127.0.0.1", server.Port()));
    // The slow reader lets the socket buffers fill, so SendAll has to wait and carry on after
    // partial writes to return the full count.
    EXPECT_EQ(client.SendAll(payload.data(), static_cast<int>(payload.size())),
              static_cast<int>(payload.size()));
    server.Join();
    EXPECT_EQ(Md5Of(received), Md5Of(payload));
}

TEST(xClientSocket, SendingToAClosedPeerGivesAShortCountAndAnError) {
    LoopbackServer server;
    server.Serve([](int) {});
    xClientSocket client;
    ASSERT_TRUE(client.Connect(L"127.0.0.1", server.Port()));
    // The handler has returned by now, so the sends below go to a peer that no longer reads.
    server.Join();
    // The first bytes may still be accepted before the peer's reset is noticed, so the payload is
    // large enough for the failure to fall inside the send. Writing to a broken connection raises
    // SIGPIPE by default, which would end the test process, so the client has to report EPIPE
    // instead.
    const std::string payload(8u << 20, 'x');
    const int sent = client.SendAll(payload.data(), static_cast<int>(payload.size()));
    EXPECT_LT(sent, static_cast<int>(payload.size()));
    // Which of the two codes appears depends on when the reset is noticed.
    EXPECT_TRUE(client.GetLastErrorCode() == EPIPE || client.GetLastErrorCode() == ECONNRESET)
        << client.GetLastErrorCode();
    EXPECT_FALSE(client.GetLastErrorText().empty());
}

TEST(xClientSocket, AdoptsAConnectedSocket) {
    LoopbackServer server;
    server.Serve([](int fd) { WriteAll(fd, ReadExactly(fd, 3)); });
    // The socket is non-blocking, so connect may return while the connection is still being made,
    // and errno is then EINPROGRESS.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ||
                errno == EINPROGRESS);
    // The adopted descriptor counts as connected from the start, even if its connect is still
    // under way; SendAll has to cope with a socket that is not yet writable.
    xClientSocket client(fd);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.SendAll("abc", 3), 3);
    char out[3];
    EXPECT_EQ(client.ReceiveAll(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "abc");

    // A descriptor of -1 is accepted and leaves the client unconnected.
    xClientSocket none(-1);
    EXPECT_FALSE(none.IsConnected());
}

TEST(xClientSocket, ConnectToTakesASocketAddress) {
    LoopbackServer server;
    server.Serve([](int fd) { WriteAll(fd, "ok"); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address are both stored in network byte order, as the socket call expects.
    address.sin_port = htons(server.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    xClientSocket client;
    ASSERT_TRUE(client.ConnectToRetry(address, 1, 0));
    char out[2];
    EXPECT_EQ(client.ReceiveAll(out, 2), 2);
    // The same client is used again without Close, and the failed connect must record its own
    // error after the earlier success.
    address.sin_port = htons(testsupport::UnusedLoopbackPort());
    EXPECT_FALSE(client.ConnectTo(address));
    EXPECT_EQ(client.GetLastErrorCode(), ECONNREFUSED);
}

}  // namespace
