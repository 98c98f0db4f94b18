// Arbitrary bytes as what a converter reads from outside: the first byte
// chooses the input. 0: a command line (NUL-separated arguments); 1: a task
// slot image; 2: a secrets record; 3: a segment image for place i of N
// (bytes 1 and 2) as the player's command line names it. Nothing read lies
// outside the input, and what is accepted keeps the protocol's limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outside/tarvikconvert/include/convert_mapping.h"
#include "outside/tarvikconvert/include/convert_reports.h"
#include "outside/tarvikconvert/include/convert_task.h"
#include "outside/tarvikconvert/include/converter_arguments.h"
#include "outside/tarvikconvert/include/converter_secrets.h"

namespace {

void CheckTask(const ConvertTaskSlot& slot) {
    const auto task = ReadTask(slot);
    if (!task) return;
    if (task->paths.empty() || task->paths.size() > 16 || task->paths.size() != task->channels.size() ||
        task->startMs < 0 || task->startMs > task->endMs || task->output.size() >= 260 || task->output[0] != '/')
        std::abort();
    for (const int32_t channel : task->channels)
        if (channel < 0 || channel > 15) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0]) {
    case 0: {
        std::vector<std::string> argv(1);
        for (size_t i = 0; i < length; ++i) {
            if (body[i] == 0)
                argv.emplace_back();
            else
                argv.back().push_back(static_cast<char>(body[i]));
        }
        const auto arguments = ParseConverterArguments(argv);
        if (arguments && (arguments->taskOffset < 0 || arguments->statusAreaSize < 0)) std::abort();
        break;
    }
    case 1: {
        ConvertTaskSlot slot{};
        std::memcpy(&slot, body, length < sizeof slot ? length : sizeof slot);
        CheckTask(slot);
        break;
    }
    case 2: {
        auto secrets = DecodeConverterSecrets(std::span(body, length));
        if (secrets && (secrets->userName.size() >= 40 || secrets->keys.size() > kMaxConverterKeys)) std::abort();
        if (secrets) secrets->Wipe();
        break;
    }
    case 3: {
        if (length < 2) break;
        const int places = body[0];
        const int place = body[1];
        // Mapped memory is page-aligned; keep the image's words aligned too.
        std::vector<uint32_t> image((length - 2 + 3) / 4);
        if (!image.empty()) std::memcpy(image.data(), body + 2, length - 2);
        const auto arguments = ParseConverterArguments(FormatConverterArguments("/fuzz", places, place));
        if (!arguments) std::abort();
        auto* bytes = reinterpret_cast<uint8_t*>(image.data());
        const auto located = LocateConverterPlace(bytes, length - 2, *arguments);
        if (!located) break;
        if (places < 1 || place >= places || length - 2 != ConvertMappingSize(places)) std::abort();
        CheckTask(*located->task);
        if (const auto report = TakeReport(*located->status)) AckReport(*located->status);
        break;
    }
    default:
        break;
    }
    return 0;
}
