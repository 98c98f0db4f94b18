// Video sinks that only count the pictures they are given, one per channel of
// a group, on a board a driving thread waits on.
#pragma once

#include <QSize>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "outside/ovisk/video_sink.h"

namespace playbackbench {

class PresentBoard {
public:
    explicit PresentBoard(int channels);

    void Presented(int position);
    std::vector<int64_t> Counts() const;

    // Waits until each channel has had more than `counts` holds for it.
    // False when no picture at all arrives for `stallLimit`. The presenting
    // threads wake the waiter only once the last channel gets there, so the
    // count costs them no wake-up per picture.
    bool WaitEachAbove(const std::vector<int64_t>& counts, std::chrono::milliseconds stallLimit);

private:
    mutable std::mutex lock_;
    std::condition_variable reached_;
    std::vector<int64_t> counts_;
    int64_t total_ = 0;
    std::vector<int64_t> targets_;  // while a wait runs: the counts to pass
    int64_t short_ = 0;             // channels not yet past their target
};

class CountingSink : public IVideoSink {
public:
    CountingSink(PresentBoard& board, int position, QSize target);

    QSize targetSize() const override { return target_; }
    void present(QImage image) override;
    void clear() override {}

private:
    PresentBoard& board_;
    const int position_;
    const QSize target_;
};

}  // namespace playbackbench
