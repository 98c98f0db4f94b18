/*
 * Remembers the last decoded size of each position and posts a message when it changes.
 * SetReceiver and PictureSize both store and post under one mutex, so a size reaches the current
 * receiver once, whichever of the two calls comes first.
 */
#include "outside/zentho/play/init_draw_notifier.h"

#include <QCoreApplication>

namespace zentho {

InitDrawNotifier::InitDrawNotifier(int positions) : sizes_(static_cast<size_t>(positions)) {}

void InitDrawNotifier::SetReceiver(QObject* receiver, UINT message) {
    std::lock_guard<std::mutex> lock(mutex_);
    receiver_ = receiver;
    message_ = message;
    // A null receiver also gives a null cast, so unsetting clears the target as well.
    auto* messageReceiver = dynamic_cast<MessageReceiver*>(receiver);
    hasTarget_ = messageReceiver != nullptr;
    target_ = hasTarget_ ? messageReceiver->Target() : MessageTarget();
    for (size_t position = 0; position < sizes_.size(); ++position)
        if (sizes_[position].known) Post(static_cast<int>(position));
}

void InitDrawNotifier::PictureSize(int position, int width, int height) {
    std::lock_guard<std::mutex> lock(mutex_);
    KnownSize& size = sizes_.at(static_cast<size_t>(position));
    // Ends the call for nearly every picture of a steady stream: 1920x1080 repeated posts once,
    // and a change to 1280x720 posts again.
    if (size.known && size.width == width && size.height == height) return;
    size = {width, height, true};
    Post(position);
}

bool InitDrawNotifier::Size(int position, int& width, int& height) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const KnownSize& size = sizes_.at(static_cast<size_t>(position));
    if (!size.known) return false;
    width = size.width;
    height = size.height;
    return true;
}

// A MessageReceiver is reached through its weak target, which refuses once
// it is going; any other QObject gets the bare event.
void InitDrawNotifier::Post(int position) const {
    if (!receiver_) return;
    const auto wParam = static_cast<WPARAM>(position);
    // Qt owns a posted event and deletes it after delivery.
    if (hasTarget_)
        PostAppMessage(target_, message_, wParam, 0);
    else
        QCoreApplication::postEvent(receiver_, new AppMessage(message_, wParam, 0));
}

}  // namespace zentho
