// The window-message layer: numbered messages with two integer words and an
// owned record, posted from any thread to a QObject and handled on its (GUI)
// thread. The event owns the record, so it is freed exactly once whether a
// handler runs, no handler exists, the receiver goes away first or the post
// fails.
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/win_types.h"

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr UINT WM_SIZE = 0x0005;
// wParam of WM_SIZE: the window was resized, neither minimised nor maximised.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_COMMAND = 0x0111;
// Each receiver's subsystem numbers its own messages from here; the same
// number may mean different things to different receivers.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// A record travelling with a message.
class MessagePayload {
public:
    virtual ~MessagePayload() = default;
};

template <typename T>
class RecordPayload final : public MessagePayload {
public:
    template <typename... Args>
    explicit RecordPayload(Args&&... args) : record(std::forward<Args>(args)...) {}
    T record;
};

// A payload holding a T made from `args` (usually a copy of the sender's record).
template <typename T, typename... Args>
std::unique_ptr<MessagePayload> MakePayload(Args&&... args) {
    return std::make_unique<RecordPayload<T>>(std::forward<Args>(args)...);
}

class AppMessage final : public QEvent {
public:
    // The one event type of the layer, registered with Qt on first use.
    static QEvent::Type EventType();

    AppMessage(UINT message, WPARAM wParam, LPARAM lParam,
               std::unique_ptr<MessagePayload> payload = nullptr);
    ~AppMessage() override;

    UINT Message() const { return message_; }
    WPARAM WParam() const { return wParam_; }
    LPARAM LParam() const { return lParam_; }

    // Borrows the record; null when there is none or it is not a T.
    template <typename T>
    T* Payload() {
        auto* holder = dynamic_cast<RecordPayload<T>*>(payload_.get());
        return holder ? &holder->record : nullptr;
    }

    // Moves the record out of the message, to keep it or to post it on
    // unchanged; null (and the message keeps it) when it is not a T.
    template <typename T>
    std::unique_ptr<RecordPayload<T>> TakePayload() {
        if (!dynamic_cast<RecordPayload<T>*>(payload_.get())) return nullptr;
        return std::unique_ptr<RecordPayload<T>>(
            static_cast<RecordPayload<T>*>(payload_.release()));
    }

private:
    UINT message_;
    WPARAM wParam_;
    LPARAM lParam_;
    std::unique_ptr<MessagePayload> payload_;
};

namespace detail {
// Shared between a receiver and every copy of its target: the object is
// cleared under the lock before the receiver goes, so a post either reaches
// the queue while the object lives or fails.
struct MessageTargetState {
    std::mutex lock;
    QObject* object = nullptr;
};
}  // namespace detail

class MessageTarget;
class MessageReceiver;

// Queues the message for the target's thread. Messages posted by one thread
// arrive in posting order. False when the target is gone; the payload is then
// freed before returning.
bool PostAppMessage(const MessageTarget& target, UINT message, WPARAM wParam, LPARAM lParam,
                    std::unique_ptr<MessagePayload> payload = nullptr);

// Runs the receiver's handler at once, so wParam may point at the caller's
// data for the call. Only on the receiver's (GUI) thread: from any other
// thread it runs nothing, writes a trace line and returns 0 (workers post).
LRESULT SendAppMessage(MessageReceiver& receiver, UINT message, WPARAM wParam, LPARAM lParam);

// A copyable weak handle to a receiver, safe to keep and use on any thread.
class MessageTarget {
public:
    MessageTarget() = default;
    // False once the receiver has begun to be destroyed.
    bool IsAlive() const;

private:
    friend class MessageReceiver;
    friend bool PostAppMessage(const MessageTarget&, UINT, WPARAM, LPARAM,
                               std::unique_ptr<MessagePayload>);
    explicit MessageTarget(std::shared_ptr<detail::MessageTargetState> state)
        : state_(std::move(state)) {}
    std::shared_ptr<detail::MessageTargetState> state_;
};

// Mix-in that lets a QObject or QWidget receive messages. List it after the
// Qt base class and pass `this`:
//   class CDlgVideo : public QDialog, public MessageReceiver {
//       CDlgVideo() : MessageReceiver(this) { OnMessage(WM_USER + 1, ...); } };
// Handlers run on the object's thread. From the moment this destructor
// begins no handler runs again and every queued message is freed.
class MessageReceiver {
public:
    using Handler = std::function<LRESULT(AppMessage&)>;

    explicit MessageReceiver(QObject* self);
    virtual ~MessageReceiver();
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;

    // Registers (or replaces) the handler of one message number. Call on the
    // receiver's thread.
    void OnMessage(UINT message, Handler handler);

    MessageTarget Target() const { return MessageTarget(state_); }

private:
    class Filter;
    friend LRESULT SendAppMessage(MessageReceiver&, UINT, WPARAM, LPARAM);

    // Runs the handler of the message now; 0 when there is none.
    LRESULT Dispatch(AppMessage& message);

    QObject* self_;
    std::shared_ptr<detail::MessageTargetState> state_;
    std::unordered_map<UINT, Handler> handlers_;
    std::unique_ptr<Filter> filter_;
};
