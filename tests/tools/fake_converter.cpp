// A stand-in for TarvikConvert in the batch tests, speaking the same
// protocol through the same code. What it does is chosen per output file
// name by the script "fake_converter.script" in the output's folder, one
// line each: "<name> <behaviour> [k] [gate]".
//   ok k      k progress reports, each waited for, then the output and {1, 0}
//   fail      {1, 1}
//   crash     the engine's temporary file, then abort()
//   silent    exits without a report
//   hang      never reports; ends only by a signal
//   stubborn  the temporary file, then ignores in-use 0 and SIGTERM
// With "gate" it first waits for "<output>.go". It appends "start <name>",
// "report <name> <value>" once each report was taken, and "end <name>" to
// "fake_converter.log" in the output's folder. Exits 2 on arguments, a
// segment or a task it cannot use, as the converter does.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "outside/tarvikconvert/include/convert_mapping.h"
#include "outside/tarvikconvert/include/convert_reports.h"
#include "outside/tarvikconvert/include/convert_task.h"
#include "outside/tarvikconvert/include/converter_arguments.h"
#include "outside/zentho/include/output_names.h"
#include "platform/core/shared_memory.h"

namespace {

struct Behaviour {
    std::string kind;
    int reports = 0;
    bool gate = false;
};

Behaviour BehaviourOf(const std::string& folder, const std::string& name) {
    std::ifstream script(folder + "fake_converter.script");
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string lineName;
        Behaviour behaviour;
        words >> lineName >> behaviour.kind;
        if (lineName != name) continue;
        std::string word;
        while (words >> word) {
            if (word == "gate")
                behaviour.gate = true;
            else
                behaviour.reports = std::atoi(word.c_str());
        }
        return behaviour;
    }
    return {"silent"};
}

class FakeRun {
public:
    FakeRun(ConverterPlace place, std::string output) : place_(place), output_(std::move(output)) {
        const size_t slash = output_.find_last_of('/');
        folder_ = output_.substr(0, slash + 1);
        name_ = output_.substr(slash + 1);
    }

    int Run() {
        const Behaviour behaviour = BehaviourOf(folder_, name_);
        if (behaviour.kind == "stubborn") signal(SIGTERM, SIG_IGN);
        Log("start " + name_);
        if (behaviour.gate)
            while (access((output_ + ".go").c_str(), F_OK) != 0) Nap();
        if (behaviour.kind == "ok") return Ok(behaviour.reports);
        if (behaviour.kind == "fail") return End(1) ? 1 : 3;
        if (behaviour.kind == "crash") {
            std::ofstream(TemporaryOutputPath(output_)) << "partial";
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            abort();
        }
        if (behaviour.kind == "hang" || behaviour.kind == "stubborn") {
            if (behaviour.kind == "stubborn") std::ofstream(TemporaryOutputPath(output_)) << "partial";
            for (;;) Nap();
        }
        Log("end " + name_);
        return 0;
    }

private:
    static void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    void Log(const std::string& line) {
        const int fd = open((folder_ + "fake_converter.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());  // one write: lines never mix
        close(fd);
    }

    bool Aborted() const { return SlotInUse(*place_.task) == 0; }

    // Posts a report once the previous one was taken; false on an abort.
    bool Post(int state, int value, int done) {
        while (!PostReport(*place_.status, state, value, done)) {
            if (Aborted()) return false;
            WaitReportTaken(*place_.status, 100);
        }
        RingDoorbell(*place_.header);
        return true;
    }

    bool End(int result) {
        if (!Post(1, result, 1)) return false;
        Log("end " + name_);
        return true;
    }

    int Ok(int reports) {
        for (int i = 1; i <= reports; ++i) {
            if (!Post(0, i * 1000, 0)) return 3;
            while (!WaitReportTaken(*place_.status, 100))
                if (Aborted()) return 3;
            Log("report " + name_ + " " + std::to_string(i * 1000));
        }
        std::ofstream(output_) << "converted";
        return End(0) ? 0 : 3;
    }

    ConverterPlace place_;
    std::string output_;
    std::string folder_;
    std::string name_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = ParseConverterArguments(std::vector<std::string>(argv, argv + argc));
    if (!arguments) return 2;
    auto segment = core::SharedMemory::Open(arguments->segmentName);
    if (!segment) return 2;
    const auto place = LocateConverterPlace(segment->Data(), segment->Size(), *arguments);
    if (!place) return 2;
    const auto task = ReadTask(*place->task);
    if (!task) return 2;
    return FakeRun(*place, task->output).Run();
}
