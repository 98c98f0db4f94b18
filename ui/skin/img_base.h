// The image the skin draws with, and its one kind over the image kit.
// CImgGdiPlus keeps a quirk the image buttons rely on: loading a missing or
// unreadable file still answers TRUE and leaves a valid image that measures
// 0 x 0 and draws nothing (Draw answers 1). User-interface thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "platform/core/win_types.h"
#include "platform/gui/kit_image.h"

namespace gui {
class Dc;
}

class CImgBase {
public:
    virtual ~CImgBase() = default;
    // Replace the held image by the file's or the bytes' (the bytes are copied).
    virtual BOOL Load(const QString& path) = 0;
    virtual BOOL LoadFromMemory(const uint8_t* data, int32_t size) = 0;
    // 0 without an image.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // 1 for a raster picture, 0 without one.
    virtual int Type() const = 0;
    // The whole image stretched into the rectangle; always 0. The clip is
    // accepted and ignored.
    virtual int DrawInRect(gui::Dc& dc, const RECT* rect, const RECT* clip = nullptr) = 0;
    // 1 when an image is held (and drawn), 0 without one; cx or cy of -1 take
    // the image's own width or height.
    virtual int Draw(gui::Dc& dc, int x, int y, int cx = -1, int cy = -1,
                     const RECT* clip = nullptr) = 0;
    virtual BOOL IsValid() const = 0;
};

class CImgGdiPlus : public CImgBase {
public:
    BOOL Load(const QString& path) override;
    BOOL LoadFromMemory(const uint8_t* data, int32_t size) override;
    int Width() const override;
    int Height() const override;
    int Type() const override;
    int DrawInRect(gui::Dc& dc, const RECT* rect, const RECT* clip = nullptr) override;
    int Draw(gui::Dc& dc, int x, int y, int cx = -1, int cy = -1,
             const RECT* clip = nullptr) override;
    BOOL IsValid() const override { return held_; }

private:
    // An image object exists from the first load on, decoded or not.
    bool held_ = false;
    gui::KitImage picture_;
};

// Kind 1 gives a new CImgGdiPlus, any other kind none.
std::unique_ptr<CImgBase> CreateImgObject(int kind);
