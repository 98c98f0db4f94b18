#include "bench/playback_bench_group/counting_sink.h"

namespace playbackbench {

PresentBoard::PresentBoard(int channels) : counts_(static_cast<size_t>(channels)) {}

void PresentBoard::Presented(int position) {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        ++counts_[static_cast<size_t>(position)];
        ++total_;
    }
    changed_.notify_all();
}

std::vector<int64_t> PresentBoard::Counts() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return counts_;
}

bool PresentBoard::WaitEachAbove(const std::vector<int64_t>& counts, std::chrono::milliseconds stallLimit) {
    std::unique_lock<std::mutex> lock(lock_);
    const auto done = [&] {
        for (size_t position = 0; position < counts.size(); ++position) {
            if (counts_[position] <= counts[position]) return false;
        }
        return true;
    };
    while (!done()) {
        const int64_t before = total_;
        if (!changed_.wait_for(lock, stallLimit, [&] { return total_ != before; })) return false;
    }
    return true;
}

CountingSink::CountingSink(PresentBoard& board, int position, QSize target)
    : board_(board), position_(position), target_(target) {}

void CountingSink::present(QImage) { board_.Presented(position_); }

}  // namespace playbackbench
