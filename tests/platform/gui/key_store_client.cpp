// A second user of the key store for the tests: a separate process working
// on the same per-user store as the test program.
//   key_store_client dump <key> <file>            each value as "<hex name> <type> <hex data>"
//   key_store_client write <key> <prefix> <count> sets <prefix><i> to "value <i>"
//   key_store_client write-limited <key> <name> <bytes> <file size limit> <ignore SIGXFSZ: 0|1>
// Exit code 0 on success, 1 when a store call fails, 2 on bad arguments.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/key_store.h"

namespace {

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0F];
    }
    return hex.empty() ? "-" : hex;
}

int Dump(const char* key, const char* file) {
    const auto values = gui::EnumValues(key);
    if (!values) return 1;
    FILE* out = std::fopen(file, "w");
    if (!out) return 1;
    for (const auto& value : *values) {
        std::fprintf(out, "%s %u %s\n",
                     Hex(reinterpret_cast<const unsigned char*>(value.name.data()),
                         value.name.size()).c_str(),
                     value.type, Hex(value.data.data(), value.data.size()).c_str());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int Write(const char* key, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i)
        if (!gui::SetStringValue(key, prefix + std::to_string(i), "value " + std::to_string(i)))
            return 1;
    return 0;
}

int WriteLimited(const char* key, const char* name, size_t bytes, rlim_t limit, bool ignoreSignal) {
    if (ignoreSignal) signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 2;
    return gui::SetValue(key, name, REG_BINARY, std::vector<uint8_t>(bytes, 0xA5)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dump" && argc == 4) return Dump(argv[2], argv[3]);
    if (command == "write" && argc == 5) return Write(argv[2], argv[3], std::atoi(argv[4]));
    if (command == "write-limited" && argc == 7)
        return WriteLimited(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10),
                            std::strtoul(argv[5], nullptr, 10), argv[6][0] == '1');
    std::fprintf(stderr, "bad arguments\n");
    return 2;
}
