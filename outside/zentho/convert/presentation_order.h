// The presentation times of H.264 packets copied in decoding order, for a
// container that keeps them apart from the decoding times (MP4). Recorders
// store a stream's times in decoding order; with B-pictures the picture shown
// n-th takes the n-th earliest of them, and pictures show in the order of
// their picture order counts, which libavcodec's H.264 parser reads from each
// slice header. A stream without reordering keeps its times as stored.
// Used by one writer thread.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "outside/zentho/media/av_pointers.h"

struct AVCodecParserContext;

namespace zentho {

class PresentationOrder {
public:
    PresentationOrder();
    ~PresentationOrder();
    PresentationOrder(const PresentationOrder&) = delete;
    PresentationOrder& operator=(const PresentationOrder&) = delete;

    // The next packet in decoding order, at `decodeUs`.
    void Add(AVPacketPtr packet, int64_t decodeUs);
    // No packet follows: every packet held comes out.
    void End();

    struct Timed {
        AVPacketPtr packet;
        int64_t presentUs = 0;
        // Its time as stored, moved earlier by the stream's reordering lead
        // (how much the pictures shown earliest come after their slots), so
        // that no picture is presented before it is decoded.
        int64_t decodeUs = 0;
    };
    // The next packet in decoding order whose times are known.
    bool Next(Timed& out);

private:
    struct Held {
        Timed timed;
        int64_t period = 0;  // counts IDR pictures: order counts start again at each
        int64_t orderCount = 0;
        bool shown = false;  // its presentation time is given
    };
    // Gives the next picture in display order its time.
    void ShowNext();

    AVCodecParserContext* parser_ = nullptr;
    AVCodecContext* codec_ = nullptr;  // the parser's companion, never opened
    std::deque<Held> held_;            // in decoding order
    std::vector<int64_t> unclaimedTimes_;
    int64_t period_ = 0;
    int64_t lastOrderCount_ = 0;
    int waiting_ = 0;  // held pictures not yet shown
    int shown_ = 0;    // pictures shown so far, up to the first packet out
    int64_t leadUs_ = -1;  // set when the first packet goes out
    bool ended_ = false;
};

}  // namespace zentho
