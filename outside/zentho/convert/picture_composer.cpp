/*
 * Lays out a square grid and keeps one YUV 4:2:0 picture that Place and Blank change cell by cell.
 * A cell keeps its last content until it is placed or blanked again, so channels can update at
 * different times. Each cell has its own scaler, reused while the source's size and format stay
 * the same. Writable comes before a new round of changes, since the last picture may still be in
 * use.
 */
#include "outside/zentho/convert/picture_composer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libswscale/swscale.h>
}

#include "outside/zentho/media/picture_adjustments.h"

namespace zentho {

namespace {

// Limited-range black.
constexpr uint8_t kBlackLuma = 16;
// The neutral chroma value: no colour.
constexpr uint8_t kBlackChroma = 128;

// Chroma planes have half the size, so cells need even sides: 853.3 becomes 852. The minimum of 2
// keeps a chroma sample in a tiny cell.
int EvenDown(double value) { return std::max(2, static_cast<int>(value) / 2 * 2); }

}  // namespace

ComposeLayout ComposeLayoutFor(int count, int width, int height) {
    ComposeLayout layout;
    // Five channels take a 3x3 grid, with four cells left black.
    layout.columns = count <= 1 ? 1 : count <= 4 ? 2 : count <= 9 ? 3 : 4;
    const double wide = double{kComposeMaxWidth} / (layout.columns * std::max(width, 1));
    const double high = double{kComposeMaxHeight} / (layout.columns * std::max(height, 1));
    // Four channels of 704x576 allow 1.36 across and 0.9375 down; the smaller wins and gives cells
    // of 660x540, 1320x1080 in all. The 1.0 keeps small pictures from being enlarged.
    const double scale = std::min({1.0, wide, high});
    layout.cellWidth = EvenDown(width * scale);
    layout.cellHeight = EvenDown(height * scale);
    return layout;
}

PictureComposer::PictureComposer(const ComposeLayout& layout) : layout_(layout), picture_(NewFrame()) {
    if (!picture_) throw std::runtime_error("no memory for the composed picture");
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = layout.Width();
    picture_->height = layout.Height();
    if (av_frame_get_buffer(picture_.get(), 0) < 0) throw std::runtime_error("no memory for the composed picture");
    // The new buffer's content is undefined, and cells without a channel may never be written
    // again.
    for (int cell = 0; cell < layout.columns * layout.columns; ++cell) Blank(cell);
}

PictureComposer::~PictureComposer() {
    for (SwsContext* scaler : scalers_) sws_freeContext(scaler);
}

// Copies the picture into a new buffer when someone else still holds a reference, so the plane
// pointers can change and must not be kept across this call.
bool PictureComposer::Writable() { return av_frame_make_writable(picture_.get()) >= 0; }

void PictureComposer::Blank(int cell) {
    // Cells count from the left, row by row: cell 5 of a 3x3 grid with 640x360 cells starts at
    // 1280,360, and at 640,180 in the chroma planes. The caller keeps `cell` inside the grid.
    const int x = cell % layout_.columns * layout_.cellWidth;
    const int y = cell / layout_.columns * layout_.cellHeight;
    for (int row = 0; row < layout_.cellHeight; ++row)
        std::memset(picture_->data[0] + (y + row) * picture_->linesize[0] + x, kBlackLuma,
                    static_cast<size_t>(layout_.cellWidth));
    for (int plane = 1; plane < 3; ++plane)
        for (int row = 0; row < layout_.cellHeight / 2; ++row)
            std::memset(picture_->data[plane] + (y / 2 + row) * picture_->linesize[plane] + x / 2, kBlackChroma,
                        static_cast<size_t>(layout_.cellWidth / 2));
}

bool PictureComposer::Place(int cell, const AVFrame& picture, std::shared_ptr<const ColourTables> colour) {
    const size_t slot = static_cast<size_t>(cell);
    // A negative cell becomes a huge slot here and is refused too.
    if (slot >= scalers_.size() || cell >= layout_.columns * layout_.columns) return false;
    PictureAdjustments adjust;
    adjust.colour = std::move(colour);
    RenderJob job;
    job.planes = PicturePlanes::Of(picture);
    job.adjust = &adjust;
    colour_.Run(job);
    // Taken after the colour stage has run, so the scaler gets the planes as that stage leaves
    // them in the job.
    const PicturePlanes& planes = job.planes;
    // Returns the old scaler when nothing changed, else frees it and makes a new one, so the
    // result must go back into the slot even when null. The picture is stretched to fill the cell,
    // whatever its proportions.
    scalers_[slot] = sws_getCachedContext(scalers_[slot], planes.width, planes.height, planes.format,
                                          layout_.cellWidth, layout_.cellHeight, AV_PIX_FMT_YUV420P,
                                          SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scalers_[slot]) {
        Blank(cell);
        return false;
    }
    const int x = cell % layout_.columns * layout_.cellWidth;
    const int y = cell / layout_.columns * layout_.cellHeight;
    uint8_t* target[4] = {picture_->data[0] + y * picture_->linesize[0] + x,
                          picture_->data[1] + y / 2 * picture_->linesize[1] + x / 2,
                          picture_->data[2] + y / 2 * picture_->linesize[2] + x / 2, nullptr};
    const int strides[4] = {picture_->linesize[0], picture_->linesize[1], picture_->linesize[2], 0};
    // swscale returns the number of rows written; fewer than the cell's height count as a failure.
    return sws_scale(scalers_[slot], planes.data.data(), planes.linesize.data(), 0, planes.height, target,
                     strides) == layout_.cellHeight;
}

}  // namespace zentho
