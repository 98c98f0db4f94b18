// The arrival of a playing session at its end (forward: the group end;
// reverse: position 0), told once per arrival however long the clock runs on
// there. Each pipeline reports, when it has done everything due, whether it
// stands at the end; the arrival is complete when every pipeline does. Not
// locked: the session's lock guards it.
#pragma once

#include <vector>

namespace zentho {

class EndDetector {
public:
    explicit EndDetector(int pipelines);

    // A command changed the state of play: earlier reports no longer count.
    void Forget();
    // A command moved away from the end (a seek, a change of direction): the
    // next arrival is told again.
    void Rearm();
    // True when this report completes an arrival that has not been told; the
    // caller then runs the end callback.
    bool Report(int pipeline, bool atEnd);

private:
    std::vector<bool> atEnd_;
    bool armed_ = true;
};

}  // namespace zentho
