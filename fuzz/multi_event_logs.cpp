// Each reader of the recorders' event logs over arbitrary file content: the
// "tarvik.log" reader and the binary reader as an alarm and as an operation
// log. Every event must be of a known class and code range.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "plugins/multi/tarvik_logs.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckEvent(const ZIDERO_EVENT_INFO* event, void*) {
    Require(event->eventClass >= 1 && event->eventClass <= 3);
    Require(event->code >= 1001 && event->code <= 3003);
    for (const uint8_t byte : event->reserved) Require(byte == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("event_log", MFD_CLOEXEC);
    Require(fd >= 0);
    Require(write(fd, data, size) == static_cast<ssize_t>(size));
    const auto readFrom = [fd](CTarvikLogBase&& log, const char* name) {
        Require(lseek(fd, 0, SEEK_SET) == 0);
        log.ReadDescriptor(fd, name);
    };
    readFrom(CTarvikFenwaLog(CheckEvent, nullptr), "tarvik.log");
    readFrom(CTarvikSkeltLog(CheckEvent, nullptr), "Alarm_1.bin");
    readFrom(CTarvikSkeltLog(CheckEvent, nullptr), "Operate_1.bin");
    close(fd);
    return 0;
}
