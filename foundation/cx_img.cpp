/*
 * Holds at most one decoded picture, and a null image_ is the sole sign that there is none. Both
 * loads drop the old picture first, decode into a local image and move it in only on success, so a
 * failure cannot leave a half-loaded one. The getters and drawing calls test the same pointer and
 * return 0 without it.
 */
#include "foundation/cx_img.h"

#include <QFileInfo>

#include "platform/gui/kit_image.h"

CCxImg::CCxImg() = default;

// Defined here, where gui::KitImage is a complete type, because the unique_ptr has to delete it.
CCxImg::~CCxImg() { Clear(); }

void CCxImg::Clear() { image_.reset(); }

int32_t CCxImg::LoadFile(const QString& path) {
    Clear();
    if (path.isEmpty() || !QFileInfo::exists(path)) return 0;
    auto image = std::make_unique<gui::KitImage>();
    if (!image->LoadFile(path)) return 0;
    image_ = std::move(image);
    return 1;
}

int32_t CCxImg::LoadMemory(const uint8_t* bytes, int32_t length, int32_t imageType) {
    Clear();
    if (!bytes || length <= 0) return 0;
    auto image = std::make_unique<gui::KitImage>();
    if (!image->LoadMemory(bytes, length, static_cast<gui::KitImageFormat>(imageType))) return 0;
    image_ = std::move(image);
    return 1;
}

int32_t CCxImg::GetWidth() const { return image_ ? image_->Width() : 0; }

int32_t CCxImg::GetHeight() const { return image_ ? image_->Height() : 0; }

int32_t CCxImg::GetType() const { return image_ ? static_cast<int32_t>(image_->Format()) : 0; }

int32_t CCxImg::Draw(gui::Dc& dc, int x, int y, int width, int height, const RECT* clip) {
    // Turns a size into edges: 10, 20, 30, 40 becomes the rectangle 10, 20, 40, 60.
    return DrawInRect(dc, RECT{x, y, x + width, y + height}, clip);
}

int32_t CCxImg::DrawInRect(gui::Dc& dc, const RECT& rect, const RECT* clip) {
    if (!image_) return 0;
    return image_->Draw(dc, rect, false, clip) ? 1 : 0;
}
