/*
 * Gives socket tests a local peer and the byte helpers to talk to it. The constructor binds and
 * listens, so the system queues clients until Serve starts a thread that accepts one and hands its
 * descriptor to the script. The listener is shared by that thread and the owner, so the destructor
 * joins before it closes. Failures on the thread are reported as test failures, not returned.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

// The port is left 0 in the zeroed address, so the system picks a free one; getsockname then reads
// back which.
int BoundLoopbackSocket(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "cannot bind on 127.0.0.1: " << strerror(errno);
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = BoundLoopbackSocket(port_);
    EXPECT_EQ(listen(listener_, 4), 0);
}

LoopbackServer::~LoopbackServer() {
    Join();
    if (listener_ >= 0) close(listener_);
}

void LoopbackServer::Serve(Script script) {
    // Assigning to a std::thread that is still joinable ends the process, so an earlier script is
    // waited for first.
    Join();
    thread_ = std::thread([this, script = std::move(script)] {
        pollfd wait{listener_, POLLIN, 0};
        if (poll(&wait, 1, 60'000) != 1) {
            ADD_FAILURE() << "no client came";
            return;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // The script only borrows the descriptor, which is closed as soon as it returns.
        script(client);
        close(client);
    });
}

void LoopbackServer::Join() {
    if (thread_.joinable()) thread_.join();
}

bool LoopbackServer::HasPendingClient() const {
    pollfd wait{listener_, POLLIN, 0};
    // A timeout of 0 makes poll answer at once, and the client stays in the queue for Serve.
    return poll(&wait, 1, 0) == 1;
}

uint16_t UnusedLoopbackPort() {
    uint16_t port = 0;
    close(BoundLoopbackSocket(port));
    return port;
}

std::string ReadExactly(int fd, size_t count) {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t n = recv(fd, bytes.data() + got, count - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // 0 means the peer has closed, below 0 an error; both end the loop. If 4 of 10 bytes came,
        // the resize below cuts the string to those 4.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from the first unsent one.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace testsupport
