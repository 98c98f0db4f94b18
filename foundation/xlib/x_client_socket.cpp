/*
 * Wraps an IPv4 TCP socket whose connect, receive and retry waits another thread can end. Those
 * waits poll the eventfd cancel_ beside the socket; Cancel makes it readable, and it stays so
 * until ResetCancel, so later connects and waits fail at once too. The socket is non-blocking only
 * while connecting: afterwards a receive first waits in WaitFor, and a send goes to core::SendAll
 * without watching cancel_. Failures are kept as a code and a text under errorLock_.
 */
#include "foundation/xlib/x_client_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "foundation/xlib/number_parsing.h"
#include "foundation/xlib/string_functions.h"
#include "platform/core/error_text.h"
#include "platform/core/fd_io.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left of a wait that began at `start`; -1 (no limit) stays -1.
int TimeLeft(int timeoutMs, SteadyClock::time_point start) {
    if (timeoutMs < 0) return -1;
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
    // A late wait is held at 0, because poll would take a negative value as no limit. With a
    // timeout of 250 and 100 spent, 150 remain.
    return spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
}

bool SetBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

int WinsockStartup() { return 0; }
int WinsockCleanup() { return 0; }

bool IsIPv4Address(const std::wstring& text) {
    std::vector<std::wstring> parts;
    SplitW(text, L".", parts);
    // SplitW keeps empty pieces, so "1.2.3.4." has five parts and is refused.
    if (parts.size() != 4) return false;
    for (const std::wstring& part : parts) {
        const int32_t value = ToIntW(part, -1);
        if (value < 0 || value > 255) return false;
    }
    return true;
}

std::wstring ResolveHostIPv4(const std::wstring& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(ToUtf8(host).c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return L"";
    }
    // The AF_INET hint limits the answers to IPv4, which makes this cast valid; the first address
    // found is the one used.
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // s_addr is in network byte order, so its bytes in memory are the dotted parts from left to
    // right on any machine.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address->sin_addr.s_addr);
    const std::wstring text = FormatWString(L"%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    freeaddrinfo(found);
    return text;
}

// EFD_NONBLOCK lets ResetCancel read without hanging when nothing was cancelled. If eventfd fails,
// cancel_ is negative and the object works without cancellation.
xClientSocket::xClientSocket() : cancel_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// Takes ownership of a descriptor the caller has already connected; it is closed here if it cannot
// be made blocking.
xClientSocket::xClientSocket(int socket) : xClientSocket() {
    if (socket < 0) return;
    if (!SetBlocking(socket)) {
        // errno is recorded before close, which may change it.
        RecordError(errno);
        close(socket);
        return;
    }
    socket_ = socket;
    connected_ = true;
}

xClientSocket::~xClientSocket() {
    Close();
    if (cancel_ >= 0) close(cancel_);
}

void xClientSocket::RecordError(int code) {
    // The text is built before the lock is taken, so the lock covers just the two assignments and
    // readers never wait for the lookup.
    const std::wstring text = FromUtf8(core::SystemErrorText(code));
    std::lock_guard<std::mutex> hold(errorLock_);
    lastErrorCode_ = code;
    lastErrorText_ = text;
}

// The code stays: after a later success GetLastErrorCode still returns that of the last failure.
void xClientSocket::ClearErrorText() {
    std::lock_guard<std::mutex> hold(errorLock_);
    lastErrorText_.clear();
}

int xClientSocket::GetLastErrorCode() const {
    std::lock_guard<std::mutex> hold(errorLock_);
    return lastErrorCode_;
}

std::wstring xClientSocket::GetLastErrorText() const {
    std::lock_guard<std::mutex> hold(errorLock_);
    return lastErrorText_;
}

void xClientSocket::Cancel() {
    const uint64_t one = 1;
    // The write adds to the eventfd's counter, and the waits poll it without reading it, so one
    // call ends every wait in progress.
    if (cancel_ >= 0) (void)!write(cancel_, &one, sizeof one);
}

void xClientSocket::ResetCancel() {
    uint64_t count = 0;
    // One read takes the whole count and sets it to zero, undoing several Cancel calls together.
    if (cancel_ >= 0) (void)!read(cancel_, &count, sizeof count);
}

bool xClientSocket::IsCancelled() const {
    pollfd wait{cancel_, POLLIN, 0};
    return cancel_ >= 0 && poll(&wait, 1, 0) == 1;
}

// Returns 1 when the socket has an event, 0 on timeout and -1 on failure or cancellation. Errors
// and hang-ups count as events too, so the caller's next socket call finds out which it was.
int xClientSocket::WaitFor(short events, int timeoutMs) {
    const SteadyClock::time_point start = SteadyClock::now();
    for (;;) {
        pollfd waits[2] = {{socket_, events, 0}, {cancel_, POLLIN, 0}};
        const int ready = poll(waits, cancel_ >= 0 ? 2 : 1, TimeLeft(timeoutMs, start));
        // A signal restarts the poll with the time left, so interruptions do not lengthen the
        // wait.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            RecordError(errno);
            return -1;
        }
        if (ready == 0) return 0;
        // Tested before the socket, so cancelling wins when both are ready. Without an eventfd
        // just the first entry is polled and this revents stays 0.
        if (waits[1].revents != 0) {
            RecordError(ECANCELED);
            return -1;
        }
        return 1;
    }
}

// Sleeps by polling cancel_ alone: true once the time has passed, false when cancelled or when
// poll fails.
bool xClientSocket::Pause(DWORD milliseconds) {
    const SteadyClock::time_point start = SteadyClock::now();
    // A larger value would turn negative as an int and mean no limit, so it is cut to INT32_MAX,
    // about 24.8 days.
    const int total = milliseconds > INT32_MAX ? INT32_MAX : static_cast<int>(milliseconds);
    for (;;) {
        pollfd wait{cancel_, POLLIN, 0};
        const int ready = poll(&wait, cancel_ >= 0 ? 1 : 0, TimeLeft(total, start));
        if (ready < 0 && errno == EINTR) continue;
        return ready == 0;
    }
}

bool xClientSocket::Connect(const std::wstring& host, int port) {
    Close();
    // A dotted address skips the lookup. A lookup runs to its end, since cancel_ is not checked
    // before ConnectTo; a failed one gives "" and is recorded as EHOSTUNREACH.
    const std::string address = ToUtf8(IsIPv4Address(host) ? host : ResolveHostIPv4(host));
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    if (address.empty() || inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1) {
        RecordError(EHOSTUNREACH);
        return false;
    }
    return ConnectTo(target);
}

bool xClientSocket::ConnectTo(const sockaddr_in& address) {
    Close();
    // A Cancel that came before this call still counts, so no attempt is made until ResetCancel.
    if (IsCancelled()) {
        RecordError(ECANCELED);
        return false;
    }
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0) {
        RecordError(errno);
        return false;
    }
    // Connecting without blocking lets Cancel end the wait for a peer that
    // never answers.
    int result = connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int error = result == 0 ? 0 : errno;
    // After EINTR the connection goes on in the background just as with EINPROGRESS, so both wait
    // for the socket to become writable.
    if (error == EINPROGRESS || error == EINTR) {
        error = 0;
        if (WaitFor(POLLOUT, -1) < 0) {
            error = GetLastErrorCode();
        } else {
            // Writable means that the attempt has ended, not that it succeeded; SO_ERROR holds the
            // outcome, 0 when connected.
            socklen_t size = sizeof error;
            if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        }
    }
    if (error == 0 && !SetBlocking(socket_)) error = errno;
    if (error != 0) {
        RecordError(error);
        Close();
        return false;
    }
    connected_ = true;
    return true;
}

bool xClientSocket::ConnectRetry(const std::wstring& host, int port, int tries, DWORD interval) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (Connect(host, port)) return true;
        // Cancel ends the whole series: it makes a running Connect fail, and then Pause returns
        // false at once because cancel_ is still readable.
        if (!Pause(interval)) return false;
    }
    return false;
}

bool xClientSocket::ConnectToRetry(const sockaddr_in& address, int tries, DWORD interval) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (ConnectTo(address)) return true;
        if (!Pause(interval)) return false;
    }
    return false;
}

void xClientSocket::Close() {
    // The exchange gives the descriptor to one caller only, so overlapping Close calls cannot
    // close the same number twice.
    const int fd = socket_.exchange(-1);
    if (fd >= 0) close(fd);
    connected_ = false;
}

void xClientSocket::Shutdown() {
    // Ends both directions, which wakes a thread blocked on the socket, but keeps the descriptor;
    // Close must still release it.
    if (socket_ >= 0) shutdown(socket_, SHUT_RDWR);
}

int xClientSocket::SendAll(const void* data, int length) {
    ClearErrorText();
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    const core::WriteCount sent = core::SendAll(socket_, data, size);
    // The caller gets the count actually sent, so a result below length is its sign of failure. A
    // short count without a reported failure is recorded as EPIPE.
    if (sent.bytes < size) RecordError(sent.failed ? errno : EPIPE);
    return static_cast<int>(sent.bytes);
}

int xClientSocket::SendUInt32(uint32_t value) {
    // The most significant byte goes first: 1 is sent as 00 00 00 01, which ReceiveUInt32 turns
    // back.
    const uint32_t network = htonl(value);
    return SendAll(&network, sizeof network);
}

// Sends UTF-16, low byte first, with neither length nor terminator, so the receiver must learn the
// size in another way. The result counts bytes, not characters.
int xClientSocket::SendWString(const std::wstring& text) {
    std::vector<uint8_t> units;
    units.reserve(text.size() * 2);
    const auto put = [&units](uint32_t unit) {
        units.push_back(static_cast<uint8_t>(unit));
        units.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (const wchar_t ch : text) {
        const uint32_t code = static_cast<uint32_t>(ch);
        if (code > 0xFFFF) {
            // Characters above 0xFFFF become a surrogate pair. For 0x1F600 the offset is 0xF600;
            // its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code);
        }
    }
    return SendAll(units.data(), static_cast<int>(units.size()));
}

bool xClientSocket::SendStream(const std::ostringstream& stream, std::string& sent) {
    // The caller's string receives the whole content even when sending then fails.
    sent = stream.str();
    const int length = static_cast<int>(sent.size());
    return SendAll(sent.data(), length) == length;
}

int xClientSocket::ReceiveWithin(void* buffer, int size, int timeoutMs, bool& timedOut) {
    timedOut = false;
    if (socket_ < 0) {
        RecordError(EBADF);
        return -1;
    }
    if (size <= 0) return 0;
    const int ready = WaitFor(POLLIN, timeoutMs);
    // A cancelled or failed wait returns 0, like a peer that closed. The error text tells them
    // apart: it is set here, but cleared before recv.
    if (ready < 0) return 0;
    if (ready == 0) {
        timedOut = true;
        return 0;
    }
    ClearErrorText();
    for (;;) {
        const ssize_t n = recv(socket_, buffer, static_cast<size_t>(size), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RecordError(errno);
        return static_cast<int>(n);
    }
}

int xClientSocket::Receive(void* buffer, int size, bool& timedOut) {
    // A stored timeout of 0 means waiting without limit.
    const int timeout = receiveTimeoutMs_ == 0 ? -1
                        : receiveTimeoutMs_ > INT32_MAX ? INT32_MAX
                                                         : static_cast<int>(receiveTimeoutMs_);
    return ReceiveWithin(buffer, size, timeout, timedOut);
}

int xClientSocket::ReceiveWait(void* buffer, int size, DWORD milliseconds, bool& timedOut) {
    // Here 0 is no special case: the socket is checked once and the call returns.
    const int timeout = milliseconds > INT32_MAX ? INT32_MAX : static_cast<int>(milliseconds);
    return ReceiveWithin(buffer, size, timeout, timedOut);
}

int xClientSocket::ReceiveAll(void* buffer, int length) {
    auto* at = static_cast<uint8_t*>(buffer);
    int remaining = length;
    while (remaining > 0) {
        bool timedOut = false;
        const int got = Receive(at, remaining, timedOut);
        if (got < 0) return got;
        // A timeout merely starts another wait, so the receive timeout does not limit the whole
        // call; 0 without a timeout means closed or cancelled and ends it. With length 10, 4 bytes
        // and then a close return 4.
        if (got == 0 && !timedOut) break;
        at += got;
        remaining -= got;
    }
    return length - remaining;
}

// The 64-bit result leaves room for -1 beside every 32-bit value: 0xFFFFFFFF arrives as
// 4294967295. A number cut short also gives -1.
int64_t xClientSocket::ReceiveUInt32() {
    uint32_t network = 0;
    if (ReceiveAll(&network, sizeof network) < static_cast<int>(sizeof network)) return -1;
    return ntohl(network);
}

bool xClientSocket::SetReceiveTimeout(DWORD milliseconds) {
    // The value is kept in the object and applied by Receive through poll, not set on the socket,
    // so it outlasts Close and a new connection.
    receiveTimeoutMs_ = milliseconds;
    return true;
}
