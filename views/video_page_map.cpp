#include "views/video_page_map.h"

void VideoPageMap::SetMarkerCallback(Callback callback) {
    callback_ = std::move(callback);
    CGMap::SetMarkerCallback(Thunk);
}

void VideoPageMap::Thunk(int code, const wchar_t* text, int, int, void* user) {
    // The map view hands back the CGMap that registered the callback.
    auto* map = static_cast<VideoPageMap*>(static_cast<CGMap*>(user));
    if (map->callback_) map->callback_(code, text ? QString::fromWCharArray(text) : QString());
}
