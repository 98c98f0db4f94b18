// The video page's map: a CGMap that keeps the main window's callback and
// hands it the map's events, reached through the map view's five-argument
// callback with this object as its user pointer. GUI thread.
#pragma once

#include <QString>

#include <functional>

#include "views/g_map.h"

class VideoPageMap : public CGMap {
public:
    using Callback = std::function<void(int code, const QString& text)>;

    // Registers the main window's callback with the map view.
    void SetMarkerCallback(Callback callback);

private:
    static void Thunk(int code, const wchar_t* text, int a, int b, void* user);

    Callback callback_;
};
