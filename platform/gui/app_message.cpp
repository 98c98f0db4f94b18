/*
 * Carries numbered messages over Qt's event queue. A post locks the state that a receiver shares
 * with its targets and queues an event, which a filter installed on the object later hands to
 * Dispatch; a send calls Dispatch directly. The destructor clears the object pointer under the
 * same lock before it empties the queue, so later posts fail.
 */
#include "platform/gui/app_message.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/core/log_sink.h"

QEvent::Type AppMessage::EventType() {
    // The local static registers the type once, even if several threads make the first call
    // together.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

AppMessage::AppMessage(UINT message, WPARAM wParam, LPARAM lParam,
                       std::unique_ptr<MessagePayload> payload)
    : QEvent(EventType()),
      message_(message),
      wParam_(wParam),
      lParam_(lParam),
      payload_(std::move(payload)) {}

AppMessage::~AppMessage() = default;

bool MessageTarget::IsAlive() const {
    if (!state_) return false;
    std::lock_guard<std::mutex> guard(state_->lock);
    // The answer may be out of date once the lock is released, so PostAppMessage makes its own
    // check.
    return state_->object != nullptr;
}

// Catches the layer's events before the object's own event() sees them, so a
// receiver needs no event() override of its own.
class MessageReceiver::Filter final : public QObject {
public:
    explicit Filter(MessageReceiver& receiver) : receiver_(receiver) {}

    bool eventFilter(QObject*, QEvent* event) override {
        // False passes other events on to the object; true below ends the layer's own here,
        // handler or not.
        if (event->type() != AppMessage::EventType()) return false;
        receiver_.Dispatch(*static_cast<AppMessage*>(event));
        return true;
    }

private:
    MessageReceiver& receiver_;
};

MessageReceiver::MessageReceiver(QObject* self)
    : self_(self),
      state_(std::make_shared<detail::MessageTargetState>()),
      filter_(std::make_unique<Filter>(*this)) {
    state_->object = self_;
    self_->installEventFilter(filter_.get());
}

MessageReceiver::~MessageReceiver() {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->object = nullptr;
    }
    // From here on posts fail; what is already queued is freed unhandled.
    handlers_.clear();
    filter_.reset();
    // self_ is still a whole QObject here, because a mix-in listed after the Qt base is destroyed
    // before it.
    QCoreApplication::removePostedEvents(self_, AppMessage::EventType());
}

void MessageReceiver::OnMessage(UINT message, Handler handler) {
    handlers_[message] = std::move(handler);
}

LRESULT MessageReceiver::Dispatch(AppMessage& message) {
    const auto found = handlers_.find(message.Message());
    if (found == handlers_.end()) return 0;
    return found->second(message);
}

bool PostAppMessage(const MessageTarget& target, UINT message, WPARAM wParam, LPARAM lParam,
                    std::unique_ptr<MessagePayload> payload) {
    if (!target.state_) return false;
    // Held while queueing so the receiver cannot finish clearing its queue
    // between the check and the post.
    std::lock_guard<std::mutex> guard(target.state_->lock);
    if (!target.state_->object) return false;
    // Qt owns the event from here and deletes it after delivery or removal.
    QCoreApplication::postEvent(target.state_->object,
                                new AppMessage(message, wParam, lParam, std::move(payload)));
    return true;
}

LRESULT SendAppMessage(MessageReceiver& receiver, UINT message, WPARAM wParam, LPARAM lParam) {
    if (QThread::currentThread() != receiver.self_->thread()) {
        core::WriteLogLine(2, "SendAppMessage: message %u refused off the receiver's thread", message);
        return 0;
    }
    // No payload is attached, so Payload() gives a handler null for a sent message.
    AppMessage call(message, wParam, lParam);
    return receiver.Dispatch(call);
}
