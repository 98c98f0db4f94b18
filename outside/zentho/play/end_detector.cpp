/*
 * Keeps one at-end flag per pipeline and turns the moment when all of them are set into a single
 * true result.
 */
#include "outside/zentho/play/end_detector.h"

#include <algorithm>

namespace zentho {

EndDetector::EndDetector(int pipelines) : atEnd_(static_cast<size_t>(pipelines), false) {}

void EndDetector::Forget() { std::fill(atEnd_.begin(), atEnd_.end(), false); }

void EndDetector::Rearm() {
    Forget();
    armed_ = true;
}

bool EndDetector::Report(int pipeline, bool atEnd) {
    atEnd_.at(static_cast<size_t>(pipeline)) = atEnd;
    if (!armed_ || std::find(atEnd_.begin(), atEnd_.end(), false) != atEnd_.end()) return false;
    // Disarmed before returning, so further reports from the same end give false.
    armed_ = false;
    return true;
}

}  // namespace zentho
