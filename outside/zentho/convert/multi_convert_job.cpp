/*
 * Queues opened groups and converts them one after another on a single job thread. Start checks
 * each group and builds a list of steps before it launches the thread, so a refusal comes before
 * anything is written. The thread works from that list, whose shared pointers keep the groups
 * alive. Groups stay queued after a run, so a later Start takes them again.
 */
#include "outside/zentho/convert/multi_convert_job.h"

#include <climits>
#include <filesystem>

#include "outside/zentho/convert/output_file.h"

namespace zentho {

std::string OutputInFolder(const std::string& folder, const std::string& firstPath, const std::string& extension) {
    // Only the last extension is dropped: "/rec/cam.1.avi" with folder "/out" and ".mp4" gives
    // "/out/cam.1.mp4".
    const std::string base = std::filesystem::path(firstPath).stem().string();
    return (std::filesystem::path(folder) / (base + extension)).string();
}

MultiConvertJob::~MultiConvertJob() { Stop(); }

int MultiConvertJob::Add(LoadedModule& module, const ConvertOpenRequest& request, int widths[16],
                         int heights[16]) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job_.Running()) return 1;
    std::shared_ptr<ConvertJob> group;
    const int status = ConvertJob::Open(module, request, widths, heights, group);
    if (status == 0) groups_.push_back(std::move(group));
    return status;
}

void MultiConvertJob::SetUserName(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    userName_ = std::move(text);
}

int MultiConvertJob::Start(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job_.Running() || groups_.empty()) return 1;
    // The inputs of all groups are gathered first, since the first group's output could be a file
    // the last group reads.
    std::vector<std::string> inputs;
    for (const auto& group : groups_) inputs.insert(inputs.end(), group->Paths().begin(), group->Paths().end());
    struct Step {
        std::shared_ptr<ConvertJob> group;
        ConvertRange range;
        int64_t endUs = 0;
    };
    std::vector<Step> steps;
    std::vector<std::string> outputs;
    for (const auto& group : groups_) {
        Step step{group, {}, 0};
        step.range.endMs = INT_MAX;  // the whole group
        step.range.path = OutputInFolder(folder, group->Paths().front(), ".mp4");
        if (IsAnyOf(step.range.path, inputs) || group->Check(step.range, step.endUs) != 0) return 1;
        // Compared as text because the outputs may not exist yet: groups starting with "/a/x.avi"
        // and "/b/x.avi" would both write "x.mp4".
        for (const std::string& output : outputs)
            if (output == step.range.path) return 1;
        outputs.push_back(step.range.path);
        group->SetUserName(userName_);
        steps.push_back(std::move(step));
    }
    const bool started = job_.Start([this, steps = std::move(steps)] {
        for (const Step& step : steps) {
            if (!step.group->Convert(step.range, step.endUs, job_)) {
                // The groups after a failed one are not converted. When a cancel was asked for,
                // Report stays silent.
                job_.Report(1, 1);
                return;
            }
        }
        job_.Report(1, 0);
    });
    return started ? 0 : 1;
}

}  // namespace zentho
