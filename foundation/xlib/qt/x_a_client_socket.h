// An asynchronous TCP client: a receiver thread connects and receives, a
// sender thread sends queued buffers, and both report to the owner's thread
// through a hidden window, where the On* handlers run. The owner's thread
// calls Connect, Send and Close; the receive buffer is filled by the
// receiver under its lock, which the owner holds while reading it.
//
//   state       event                        next        what is done
//   idle        Connect                      connecting  receiver started
//   connecting  connected                    connected   2024 (1); sender
//                                                        started on arrival
//   connecting  all tries failed             idle        2024 (0), error text
//   connected   bytes arrive                 connected   appended, 2026 (n)
//   connected   peer closes or fails         ended       2026 (0)
//   any         Close                        idle        both threads stopped
//                                                        and joined, socket
//                                                        closed
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/xlib/x_client_socket.h"
#include "foundation/xlib/x_critical_section.h"
#include "foundation/xlib/x_memory_stream.h"
#include "foundation/xlib/x_object.h"
#include "foundation/xlib/x_ring_buffer.h"
#include "foundation/xlib/x_thread.h"
#include "platform/core/event.h"
#include "platform/gui/app_message.h"

class xUtilWindow;

// The notices, with the socket as lParam.
constexpr UINT WM_XSOCKET_CONNECT = WM_USER + 1000;  // wParam 1 connected, 0 failed
constexpr UINT WM_XSOCKET_SEND = WM_USER + 1001;     // wParam bytes sent, 0 failed
constexpr UINT WM_XSOCKET_RECEIVE = WM_USER + 1002;  // wParam bytes received, 0 closed

class xAClientSocket : public xObject {
public:
    static constexpr int kQueueSlots = 10;
    static constexpr int32_t kReceiveChunk = 102400;

    // Makes the hidden window on the calling thread, which becomes the
    // owner's thread.
    xAClientSocket();
    // Close; notices still queued are dropped with the window.
    ~xAClientSocket() override;
    xAClientSocket(const xAClientSocket&) = delete;
    xAClientSocket& operator=(const xAClientSocket&) = delete;

    // Closes, then connects on the receiver thread; the outcome arrives as
    // OnConnect.
    void Connect(const std::string& host, int port);
    // Queues a copy of the bytes for the sender; false, queuing nothing,
    // while all slots are taken (a slot is free again once its bytes went
    // out) or when no memory is left.
    bool Send(const void* data, int32_t length);
    // Wakes and stops both threads and waits for them, then closes the
    // socket. Refused (false) from the receiver or the sender.
    bool Close();

    // Tests only: fewer tries or a shorter pause than 3 and 5000 ms.
    void SetConnectRetry(int tries, DWORD pauseMs);

    xRingBuffer& GetReceiveBuffer() { return received_; }
    xCriticalSection& GetReceiveLock() { return receivedLock_; }
    // The error of the last failed connect or send.
    std::wstring GetLastErrorText() const;

protected:
    virtual void OnConnect(int connected) { (void)connected; }
    virtual void OnSend(int bytesSent) { (void)bytesSent; }
    virtual void OnReceive(int bytesReceived) { (void)bytesReceived; }

private:
    static LRESULT WindowProcedure(UINT message, WPARAM wParam, LPARAM lParam);
    static uint32_t ReceiverRoutine(xThread* thread, void* user);
    static uint32_t SenderRoutine(xThread* thread, void* user);
    void Post(UINT message, WPARAM wParam);
    void SetLastErrorText(const std::wstring& text);
    void StartSender();
    bool IsWorkerThread() const;
    // The next queued slot, or -1; the slot stays taken until Released.
    int TakeQueued();
    void ReleaseSlot(int slot);

    xClientSocket client_;
    std::unique_ptr<xThread> receiver_;
    std::unique_ptr<xThread> sender_;
    xRingBuffer received_{1024, 102400000};
    xCriticalSection receivedLock_;
    xUtilWindow* window_;
    core::Event sendEvent_{false, false};
    std::string host_;
    int port_ = 0;
    int connectTries_ = 3;
    DWORD connectPauseMs_ = 5000;
    mutable std::mutex errorLock_;
    std::wstring lastErrorText_;

    // The send queue: slots in ring order; `taken` counts the queued ones and
    // the one being sent.
    xCriticalSection queueLock_;
    std::array<xMemoryStream, kQueueSlots> slots_;
    int writeIndex_ = 0;
    int readIndex_ = 0;
    int queued_ = 0;
    int taken_ = 0;
};
