// Several channel groups converted in a row on one job thread, each whole
// group into "<folder>/<base name of its first file>.mp4" as a single
// conversion writes it; one end after the last group or the first failure.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/zentho/convert/convert_job.h"
#include "outside/zentho/convert/job_thread.h"

namespace zentho {

class MultiConvertJob {
public:
    ~MultiConvertJob();

    // Opens a group as a single conversion does (widths and heights filled)
    // and appends it: 0 added; 1 or 2 as ConvertJob::Open answers, or 1
    // while the job runs; nothing added then.
    int Add(LoadedModule& module, const ConvertOpenRequest& request, int widths[16], int heights[16]);
    void SetUserName(std::string text);
    void SetCallback(void* context, AVPLAY_PROGRESS_CALLBACK callback) { job_.SetCallback(context, callback); }

    // 0 started; 1 refused: running, no group, two groups with one output,
    // an output that is an input of any group, or a group its conversion
    // refuses (missing folder, a kind not available); nothing is written then.
    int Start(const std::string& folder);
    // Cancels and joins; no callback runs once it returns, and the output
    // being written is gone.
    void Stop() { job_.Stop(); }
    bool OnOwnThread() const { return job_.OnOwnThread(); }

private:
    std::mutex mutex_;  // the groups, Add and Start
    std::vector<std::shared_ptr<ConvertJob>> groups_;
    std::string userName_;
    JobThread job_;  // last: joined before the groups go
};

// "<folder>/<base name of `firstPath`><extension>".
std::string OutputInFolder(const std::string& folder, const std::string& firstPath, const std::string& extension);

}  // namespace zentho
