/*
 * Wraps a kit image and tracks two things apart: whether a load was ever tried (held_) and whether
 * the picture is valid. Draw's answer follows the first, while painting and Type follow the
 * second.
 */
#include "ui/skin/img_base.h"

#include "platform/gui/dc.h"

BOOL CImgGdiPlus::Load(const QString& path) {
    held_ = true;
    picture_.LoadFile(path);
    return TRUE;
}

BOOL CImgGdiPlus::LoadFromMemory(const uint8_t* data, int32_t size) {
    held_ = true;
    // Null or empty data drops the earlier picture instead of leaving it on show.
    if (data == nullptr || size <= 0)
        picture_.Clear();
    else
        picture_.LoadMemory(data, size);
    return TRUE;
}

int CImgGdiPlus::Width() const { return picture_.Width(); }

int CImgGdiPlus::Height() const { return picture_.Height(); }

int CImgGdiPlus::Type() const { return picture_.IsValid() ? 1 : 0; }

int CImgGdiPlus::DrawInRect(gui::Dc& dc, const RECT* rect, const RECT*) {
    if (rect != nullptr && picture_.IsValid()) picture_.Draw(dc, *rect, true);
    return 0;
}

int CImgGdiPlus::Draw(gui::Dc& dc, int x, int y, int cx, int cy, const RECT*) {
    if (!held_) return 0;
    const int width = cx == -1 ? Width() : cx;
    const int height = cy == -1 ? Height() : cy;
    if (picture_.IsValid()) picture_.Draw(dc, RECT{x, y, x + width, y + height}, true);
    return 1;
}

std::unique_ptr<CImgBase> CreateImgObject(int kind) {
    if (kind == 1) return std::make_unique<CImgGdiPlus>();
    return nullptr;
}
