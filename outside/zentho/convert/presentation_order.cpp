#include "outside/zentho/convert/presentation_order.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

#include "outside/zentho/media/annexb_parameter_sets.h"

namespace zentho {

namespace {

// H.264 holds at most 16 pictures back for reordering: when more wait than
// that, the earliest in display order is due, whatever comes next.
constexpr int kMostHeldBack = 16;

}  // namespace

PresentationOrder::PresentationOrder() {
    parser_ = av_parser_init(AV_CODEC_ID_H264);
    codec_ = avcodec_alloc_context3(nullptr);
    if (!parser_ || !codec_) {
        av_parser_close(parser_);
        avcodec_free_context(&codec_);
        throw std::runtime_error("no H.264 parser");
    }
    parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
}

PresentationOrder::~PresentationOrder() {
    av_parser_close(parser_);
    avcodec_free_context(&codec_);
}

void PresentationOrder::Add(AVPacketPtr packet, int64_t decodeUs) {
    Held held;
    held.timed.decodeUs = decodeUs;
    const FramePicture picture = AnnexBPictureOf(packet->data, static_cast<size_t>(packet->size));
    if (picture == FramePicture::Idr) ++period_;
    uint8_t* parsed = nullptr;
    int parsedSize = 0;
    parser_->output_picture_number = INT_MIN;
    av_parser_parse2(parser_, codec_, &parsed, &parsedSize, packet->data, packet->size, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    // A picture whose order count cannot be read shows after those before it.
    if (parser_->output_picture_number != INT_MIN) lastOrderCount_ = parser_->output_picture_number;
    held.period = period_;
    held.orderCount = lastOrderCount_;
    held.timed.packet = std::move(packet);
    // A frame without a picture shows nothing: its packet goes out at its own time.
    if (picture == FramePicture::None) {
        held.timed.presentUs = decodeUs;
        held.shown = true;
    } else {
        unclaimedTimes_.push_back(decodeUs);
        ++waiting_;
    }
    held_.push_back(std::move(held));
    while (waiting_ > kMostHeldBack) ShowNext();
}

void PresentationOrder::End() {
    ended_ = true;
    while (waiting_ > 0) ShowNext();
}

void PresentationOrder::ShowNext() {
    auto next = held_.end();
    for (auto held = held_.begin(); held != held_.end(); ++held) {
        if (held->shown) continue;
        if (next == held_.end() ||
            std::pair(held->period, held->orderCount) < std::pair(next->period, next->orderCount))
            next = held;
    }
    const auto earliest = std::min_element(unclaimedTimes_.begin(), unclaimedTimes_.end());
    next->timed.presentUs = *earliest;
    next->shown = true;
    unclaimedTimes_.erase(earliest);
    --waiting_;
    if (leadUs_ < 0) ++shown_;
}

bool PresentationOrder::Next(Timed& out) {
    if (held_.empty() || !held_.front().shown) return false;
    if (leadUs_ < 0) {
        // The lead is read off the first pictures shown, a window more than
        // a decoder may hold back, which a stream's pattern of B-pictures
        // repeats within. A later picture needing more is presented no
        // earlier than it is decoded (MuxerOutput).
        if (!ended_ && shown_ <= kMostHeldBack) return false;
        leadUs_ = 0;
        for (const Held& held : held_)
            if (held.shown) leadUs_ = std::max(leadUs_, held.timed.decodeUs - held.timed.presentUs);
    }
    out = std::move(held_.front().timed);
    out.decodeUs -= leadUs_;
    held_.pop_front();
    return true;
}

}  // namespace zentho
