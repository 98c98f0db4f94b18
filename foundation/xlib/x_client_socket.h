// A blocking IPv4 TCP client: connect by name or dotted address with a number
// of tries, send whole buffers, receive with an optional time-out, and the
// last failure as an errno code with its text. Sends never raise SIGPIPE;
// interrupted calls resume. Cancel() wakes a connect, a pause between tries
// or a receive waiting on another thread. One thread sends and one receives
// at a time; Cancel, Shutdown and the error getters may come from any thread
// (the error is kept under a lock, since both may record one).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>

#include "foundation/xlib/x_object.h"
#include "platform/core/win_types.h"

// Nothing to start or clean up on Linux: both return 0.
int WinsockStartup();
int WinsockCleanup();

// Four parts split at '.', each a decimal number 0..255 at its start.
bool IsIPv4Address(const std::wstring& text);
// The first IPv4 address of the host as "a.b.c.d"; "" when none is found.
std::wstring ResolveHostIPv4(const std::wstring& host);

class xClientSocket : public xObject {
public:
    xClientSocket();
    // Adopts an already connected socket and switches it to blocking mode;
    // keeps none when that fails.
    explicit xClientSocket(int socket);
    ~xClientSocket() override;
    xClientSocket(const xClientSocket&) = delete;
    xClientSocket& operator=(const xClientSocket&) = delete;

    bool Connect(const std::wstring& host, int port);
    // Up to `tries` connects, pausing `interval` ms after each failure; false
    // at once for tries <= 0 and when cancelled.
    bool ConnectRetry(const std::wstring& host, int port, int tries, DWORD interval);
    bool ConnectTo(const sockaddr_in& address);
    bool ConnectToRetry(const sockaddr_in& address, int tries, DWORD interval);
    void Close();
    // Both directions; the socket stays open. Wakes a send or receive
    // blocked on another thread.
    void Shutdown();

    // Every byte unless a send fails: the count sent, the error recorded.
    int SendAll(const void* data, int length);
    // In network order.
    int SendUInt32(uint32_t value);
    // UTF-16 little-endian units, a character above U+FFFF as a surrogate
    // pair, no terminator.
    int SendWString(const std::wstring& text);
    // Copies the stream's content to `sent` and sends it; true when all went.
    bool SendStream(const std::ostringstream& stream, std::string& sent);

    // Up to `size` bytes: the count, 0 when the peer closed or the time-out
    // passed (`timedOut` set), -1 on an error.
    int Receive(void* buffer, int size, bool& timedOut);
    // Receive with its own time-out (0: only what is there now).
    int ReceiveWait(void* buffer, int size, DWORD milliseconds, bool& timedOut);
    // Until `length` bytes came, the peer closed or an error; waits through
    // time-outs. The count, or -1 on an error.
    int ReceiveAll(void* buffer, int length);
    // -1 when fewer than 4 bytes came.
    int64_t ReceiveUInt32();
    // 0 waits without limit.
    bool SetReceiveTimeout(DWORD milliseconds);

    // Wakes and fails what waits now and every later wait until ResetCancel.
    void Cancel();
    void ResetCancel();

    bool IsConnected() const { return connected_; }
    int GetSocket() const { return socket_; }
    int GetLastErrorCode() const;
    std::wstring GetLastErrorText() const;

private:
    // Waits until the socket is ready for `events` or cancelled: 1 ready,
    // 0 timed out, -1 failed or cancelled (the error recorded).
    int WaitFor(short events, int timeoutMs);
    // Pauses, waking early when cancelled; false when cancelled.
    bool Pause(DWORD milliseconds);
    int ReceiveWithin(void* buffer, int size, int timeoutMs, bool& timedOut);
    void RecordError(int code);
    void ClearErrorText();
    bool IsCancelled() const;

    std::atomic<int> socket_{-1};
    std::atomic<bool> connected_{false};
    mutable std::mutex errorLock_;
    int lastErrorCode_ = 0;
    std::wstring lastErrorText_;
    DWORD receiveTimeoutMs_ = 0;
    // An eventfd that Cancel makes readable.
    int cancel_ = -1;
};
