// The program's wrapper of one picture file (theme images, thumbnails,
// snapshots): loads any format the image kit recognises by content and draws
// it stretched. Holds no picture after a failed load.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "platform/core/win_types.h"

namespace gui {
class Dc;
class KitImage;
}  // namespace gui

class CCxImg {
public:
    CCxImg();
    virtual ~CCxImg();
    CCxImg(const CCxImg&) = delete;
    CCxImg& operator=(const CCxImg&) = delete;

    void Clear();
    // For callers that draw a file once.
    void Release() { Clear(); }

    // 1 loaded, 0 for an empty path, a missing file or data no decoder takes.
    int32_t LoadFile(const QString& path);
    // `imageType` 0 recognises the format from the content.
    int32_t LoadMemory(const uint8_t* bytes, int32_t length, int32_t imageType = 0);

    bool IsValid() const { return image_ != nullptr; }
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // The kit's format code (gui::KitImageFormat); 0 without a picture.
    int32_t GetType() const;

    // Nearest-neighbour stretch, never flipped, limited to `clip` when given.
    // 1 drawn, 0 without a picture.
    int32_t Draw(gui::Dc& dc, int x, int y, int width, int height, const RECT* clip = nullptr);
    int32_t DrawInRect(gui::Dc& dc, const RECT& rect, const RECT* clip = nullptr);

private:
    std::unique_ptr<gui::KitImage> image_;
};
