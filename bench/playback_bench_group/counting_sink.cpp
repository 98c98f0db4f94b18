/*
 * Counts pictures per channel under one lock and lets a waiting thread sleep until every channel
 * has passed its target. The waiter sets the targets and the number of channels still short; the
 * presenting threads count that number down. Both are shared state, so only one wait may run at a
 * time.
 */
#include "bench/playback_bench_group/counting_sink.h"

namespace playbackbench {

PresentBoard::PresentBoard(int channels) : counts_(static_cast<size_t>(channels)) {}

void PresentBoard::Presented(int position) {
    bool reached = false;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        const size_t at = static_cast<size_t>(position);
        ++counts_[at];
        ++total_;
        // Equality holds once per channel: with a target of 3 the fourth picture lowers short_,
        // and the fifth does not.
        if (!targets_.empty() && counts_[at] == targets_[at] + 1) reached = --short_ == 0;
    }
    if (reached) reached_.notify_one();
}

std::vector<int64_t> PresentBoard::Counts() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return counts_;
}

bool PresentBoard::WaitEachAbove(const std::vector<int64_t>& counts, std::chrono::milliseconds stallLimit) {
    std::unique_lock<std::mutex> lock(lock_);
    targets_ = counts;
    short_ = 0;
    for (size_t position = 0; position < counts.size(); ++position)
        if (counts_[position] <= counts[position]) ++short_;
    bool stalled = false;
    while (short_ > 0 && !stalled) {
        const int64_t before = total_;
        // A timeout ends the wait only if total_ stood still meanwhile; otherwise another full
        // limit begins.
        stalled = !reached_.wait_for(lock, stallLimit, [&] { return short_ == 0; }) && total_ == before;
    }
    targets_.clear();
    return short_ == 0;
}

CountingSink::CountingSink(PresentBoard& board, int position, QSize target)
    : board_(board), position_(position), target_(target) {}

void CountingSink::present(QImage) { board_.Presented(position_); }

}  // namespace playbackbench
