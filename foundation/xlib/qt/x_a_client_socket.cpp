/*
 * Runs a TCP connection on two worker threads and reports to the thread that owns the object.
 * Connect starts the receiver, whose success notice makes the window procedure start the sender;
 * Send copies bytes into a ring of slots that the sender empties. The workers do not call the On*
 * handlers themselves: they post a message, and WindowProcedure calls the handler. The queue, the
 * receive buffer and the error text each have their own lock, and client_ is closed only after
 * both threads are joined.
 */
#include "foundation/xlib/qt/x_a_client_socket.h"

#include "foundation/xlib/qt/x_util_window.h"
#include "foundation/xlib/string_functions.h"
#include "platform/core/thread.h"

xAClientSocket::xAClientSocket()
    : window_(CreateUtilWindow(&xAClientSocket::WindowProcedure,
                               {WM_XSOCKET_CONNECT, WM_XSOCKET_SEND, WM_XSOCKET_RECEIVE})) {}

xAClientSocket::~xAClientSocket() {
    // Both threads post through window_, so they are joined before it is destroyed.
    Close();
    DestroyUtilWindow(window_);
}

void xAClientSocket::SetConnectRetry(int tries, DWORD pauseMs) {
    connectTries_ = tries;
    connectPauseMs_ = pauseMs;
}

std::wstring xAClientSocket::GetLastErrorText() const {
    std::lock_guard<std::mutex> hold(errorLock_);
    return lastErrorText_;
}

void xAClientSocket::SetLastErrorText(const std::wstring& text) {
    std::lock_guard<std::mutex> hold(errorLock_);
    lastErrorText_ = text;
}

void xAClientSocket::Post(UINT message, WPARAM wParam) {
    PostAppMessage(window_->Target(), message, wParam, reinterpret_cast<LPARAM>(this));
}

bool xAClientSocket::IsWorkerThread() const {
    const uint32_t self = core::CurrentThreadId();
    return (receiver_ && receiver_->GetThreadId() == self) ||
           (sender_ && sender_->GetThreadId() == self);
}

void xAClientSocket::Connect(const std::string& host, int port) {
    if (!Close()) return;
    host_ = host;
    port_ = port;
    receiver_ = std::make_unique<xThread>();
    receiver_->SetCallback(&xAClientSocket::ReceiverRoutine, this);
    receiver_->Start();
}

bool xAClientSocket::Send(const void* data, int32_t length) {
    if (length < 0 || (data == nullptr && length != 0)) return false;
    {
        xAutoLock hold(&queueLock_);
        // The test uses taken_, not queued_: after ten Sends the sender takes slot 0, leaving
        // queued_ at 9 and taken_ at 10 with writeIndex_ back at 0. Another Send would then append
        // to the bytes going out.
        if (taken_ == kQueueSlots) return false;
        xMemoryStream& slot = slots_[static_cast<size_t>(writeIndex_)];
        const uint32_t count = static_cast<uint32_t>(length);
        if (count != 0 && slot.WriteBytes(data, count) != count) {
            slot.Reset(0, false);
            return false;
        }
        writeIndex_ = (writeIndex_ + 1) % kQueueSlots;
        ++queued_;
        ++taken_;
    }
    sendEvent_.Set();
    return true;
}

bool xAClientSocket::Close() {
    // Stopping includes a join, and a thread cannot join itself.
    if (IsWorkerThread()) return false;
    // Wake whatever the threads wait on: the connect, a pause between tries,
    // a receive, a send to a peer that does not read, the send event.
    for (xThread* thread : {receiver_.get(), sender_.get()}) {
        if (thread != nullptr) thread->RequestStop();
    }
    // The stop requests come first, so a receiver woken by the cancel sees that it was stopped and
    // posts no failure notice.
    client_.Cancel();
    client_.Shutdown();
    sendEvent_.Set();
    for (std::unique_ptr<xThread>* thread : {&receiver_, &sender_}) {
        if (*thread) (*thread)->Terminate(0);
        thread->reset();
    }
    client_.Close();
    client_.ResetCancel();
    // The send event stays set: buffers queued before a connect go out once
    // the next sender starts.
    return true;
}

void xAClientSocket::StartSender() {
    if (sender_) return;
    sender_ = std::make_unique<xThread>();
    sender_->SetCallback(&xAClientSocket::SenderRoutine, this);
    sender_->Start();
}

LRESULT xAClientSocket::WindowProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* socket = reinterpret_cast<xAClientSocket*>(lParam);
    const int value = static_cast<int>(wParam);
    switch (message) {
    case WM_XSOCKET_CONNECT:
        // The sender starts before the handler runs: were it started afterwards, a Close inside
        // OnConnect would be followed by a new thread.
        if (value == 1) socket->StartSender();
        socket->OnConnect(value);
        break;
    case WM_XSOCKET_SEND: socket->OnSend(value); break;
    case WM_XSOCKET_RECEIVE: socket->OnReceive(value); break;
    default: break;
    }
    return 0;
}

uint32_t xAClientSocket::ReceiverRoutine(xThread* thread, void* user) {
    auto* socket = static_cast<xAClientSocket*>(user);
    xClientSocket& client = socket->client_;
    if (!client.ConnectRetry(FromUtf8(socket->host_), socket->port_, socket->connectTries_,
                             socket->connectPauseMs_)) {
        if (thread->IsStopRequested()) return 0;
        socket->SetLastErrorText(client.GetLastErrorText());
        socket->Post(WM_XSOCKET_CONNECT, 0);
        return 0;
    }
    socket->Post(WM_XSOCKET_CONNECT, 1);
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kReceiveChunk]);
    while (!thread->IsStopRequested()) {
        bool timedOut = false;
        const int got = client.Receive(chunk.get(), kReceiveChunk, timedOut);
        if (got > 0) {
            {
                xAutoLock hold(&socket->receivedLock_);
                // The bytes are in the buffer before their notice goes out. Notices can lag
                // behind: with 100 and then 50 bytes received, the handler for the first may
                // already find 150.
                socket->received_.Append(chunk.get(), got);
            }
            socket->Post(WM_XSOCKET_RECEIVE, static_cast<WPARAM>(got));
        } else if (!timedOut) {
            // The peer closed or the connection failed; a stop is Close's.
            if (!thread->IsStopRequested()) socket->Post(WM_XSOCKET_RECEIVE, 0);
            break;
        }
    }
    return 0;
}

int xAClientSocket::TakeQueued() {
    xAutoLock hold(&queueLock_);
    if (queued_ == 0) return -1;
    const int slot = readIndex_;
    readIndex_ = (readIndex_ + 1) % kQueueSlots;
    --queued_;
    return slot;
}

void xAClientSocket::ReleaseSlot(int slot) {
    // Emptied while taken_ still counts it, so Send cannot reach the slot; lowering the count
    // first would let new bytes mix with old ones.
    slots_[static_cast<size_t>(slot)].Reset(0, false);
    xAutoLock hold(&queueLock_);
    --taken_;
}

uint32_t xAClientSocket::SenderRoutine(xThread* thread, void* user) {
    auto* socket = static_cast<xAClientSocket*>(user);
    while (!thread->IsStopRequested()) {
        if (!socket->sendEvent_.Wait(1000)) continue;
        // One wake-up can stand for several Sends, so the queue is drained. The stop is tested
        // before TakeQueued, which leaves the remaining buffers queued for the next sender.
        for (int slot; !thread->IsStopRequested() && (slot = socket->TakeQueued()) >= 0;) {
            xMemoryStream& stream = socket->slots_[static_cast<size_t>(slot)];
            const int length = static_cast<int>(stream.GetSize());
            int sent = socket->client_.SendAll(stream.GetBuffer(), length);
            if (sent < 1) {
                socket->SetLastErrorText(socket->client_.GetLastErrorText());
                sent = 0;
            }
            socket->ReleaseSlot(slot);
            // The slot is free before the notice is posted, so OnSend can queue again at once.
            socket->Post(WM_XSOCKET_SEND, static_cast<WPARAM>(sent));
        }
    }
    return 0;
}
