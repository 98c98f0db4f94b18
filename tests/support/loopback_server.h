// A TCP server on 127.0.0.1 for socket tests: it listens on a port the system
// picks, accepts one client on its own thread and runs the test's script on
// it. Nothing leaves the machine; every wait is bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackServer {
public:
    using Script = std::function<void(int client)>;

    // Listens at once, so a client may connect before Serve.
    LoopbackServer();
    // Waits for the script to end, then closes everything.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return port_; }
    // Accepts one client (waiting at most a minute), runs `script` on it on
    // the server's thread, then closes the client.
    void Serve(Script script);
    // Waits for the script to end.
    void Join();
    // True when a client is waiting to be accepted.
    bool HasPendingClient() const;

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
uint16_t UnusedLoopbackPort();

// Reads exactly `count` bytes; fewer when the peer closes first.
std::string ReadExactly(int fd, size_t count);
// Writes every byte (no SIGPIPE); false on a failure.
bool WriteAll(int fd, const std::string& bytes);

}  // namespace testsupport
