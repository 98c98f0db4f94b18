// Arbitrary bytes as a record file (a memory file, opened by path): the
// parser's open, file information, every frame, then the ten control
// commands with arguments taken from the input, each followed by reads.
// Every frame handed out must be whole and given back.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/record_parser/h264_stream_rder.h"

namespace {

constexpr int kMaxFrames = 20000;
constexpr int kReadsAfterCommand = 3;

volatile uint8_t touched;

void Require(bool condition) {
    if (!condition) std::abort();
}

// 0, -1 or -2; the frame read is touched and given back.
int ReadAndFree(CH264Stream_Rder& reader) {
    void* data = nullptr;
    QAN_RP_FRAME_INFO info{};
    const int result = reader.ReadFrame(&data, &info);
    Require(result == 0 || result == -1 || result == -2);
    if (result != 0) return result;
    Require(info.type <= QAN_RP_FRAME_OTHER && (data != nullptr || info.length == 0));
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < info.length; ++i) touched = bytes[i];
    Require(reader.FreeFrame(&data) == 0 && data == nullptr);
    return 0;
}

// An argument for the commands: the last bytes of the input, or 0.
int64_t ArgumentFrom(const uint8_t* data, size_t size, size_t back) {
    int64_t value = 0;
    if (size >= back + sizeof value) memcpy(&value, data + size - back - sizeof value, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("record", 0);
    if (fd < 0) return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t step = write(fd, data + written, size - written);
        if (step <= 0) break;
        written += static_cast<size_t>(step);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        CH264Stream_Rder reader;
        reader.Init();
        if (reader.Open(path.c_str()) == 0) {
            QAN_RP_FILE_INFO info{};
            char terminal[QAN_RP_TERMINAL_SIZE];
            Require(reader.ReadFileInfo(&info, terminal) == 0);
            Require(info.durationMinutes >= 0 && info.durationMinutes < 60 && info.durationSeconds >= 0 &&
                    info.durationSeconds < 60 && info.bitsPerSample == 16);
            int frames = 0;
            while (frames < kMaxFrames && ReadAndFree(reader) == 0) ++frames;
            for (int command = -1; command <= 10; ++command) {
                int seconds = static_cast<int>(ArgumentFrom(data, size, static_cast<size_t>(command + 1)));
                uint64_t timeMs = static_cast<uint64_t>(ArgumentFrom(data, size, static_cast<size_t>(command + 2)));
                void* argument = command == CH264Stream_Rder::kSeekTime ? static_cast<void*>(&timeMs) : &seconds;
                reader.Control(command, argument);
                reader.Control(command, nullptr);
                for (int i = 0; i < kReadsAfterCommand; ++i) ReadAndFree(reader);
            }
            Require(reader.Close() == 0);
            Require(ReadAndFree(reader) == -1);
        }
        QAN_RP_FILE_INFO byPath{};
        char terminal[QAN_RP_TERMINAL_SIZE];
        CH264Stream_Rder::ReadFileInfoOf(path.c_str(), &byPath, terminal);
    }
    close(fd);
    return 0;
}
