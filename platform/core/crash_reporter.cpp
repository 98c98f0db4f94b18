#include "platform/core/crash_reporter.h"

#include <cxxabi.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/core/thread.h"

namespace core {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAlternateStackBytes = 128 * 1024;
constexpr int kMaxFrames = 64;
constexpr size_t kNameBytes = 260;

// Everything the handler reads is prepared at installation: at crash time the
// heap, the loader and the locale may be in any state.
char g_name[kNameBytes];
char g_reportFolder[PATH_MAX];
char g_fallbackFolder[PATH_MAX];
long g_utcOffsetSeconds = 0;

// Set by the terminate handler just before it aborts, read by the SIGABRT
// report, so an uncaught exception gives one report that names it.
char g_exceptionType[256];
char g_exceptionWhat[1024];
std::atomic<bool> g_haveException{false};

// The kernel id of the thread writing the report, 0 while none is.
std::atomic<pid_t> g_reportingThread{0};

// Frame addresses resolved against /proc/self/maps.
struct Frame {
    uintptr_t address;     // the address looked up (a call site, not a return address)
    uintptr_t moduleOffset;
    char module[PATH_MAX];
};
Frame g_frames[kMaxFrames];

// Copies `text` whole or not at all: a cut path would name another file.
bool CopyText(char* out, size_t size, const char* text) {
    const size_t length = strlen(text);
    if (length >= size) {
        out[0] = '\0';
        return false;
    }
    memcpy(out, text, length + 1);
    return true;
}

void CopyCut(char* out, size_t size, const char* text) {
    const size_t length = strnlen(text, size - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}

// Buffered output to the report file through write() only.
class ReportWriter {
public:
    explicit ReportWriter(int fd) : fd_(fd) {}
    ~ReportWriter() { Flush(); }

    void Bytes(const char* data, size_t length) {
        while (length > 0) {
            if (used_ == sizeof(buffer_)) Flush();
            const size_t chunk = length < sizeof(buffer_) - used_ ? length : sizeof(buffer_) - used_;
            memcpy(buffer_ + used_, data, chunk);
            used_ += chunk;
            data += chunk;
            length -= chunk;
        }
    }
    void Text(const char* text) { Bytes(text, strlen(text)); }
    void Decimal(uint64_t value, int minDigits = 1) { Number(value, 10, minDigits); }
    void Hex(uint64_t value, int minDigits = 1) {
        Text("0x");
        Number(value, 16, minDigits);
    }
    void Flush() {
        size_t done = 0;
        while (done < used_) {
            const ssize_t n = write(fd_, buffer_ + done, used_ - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        used_ = 0;
    }

private:
    void Number(uint64_t value, unsigned base, int minDigits) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < static_cast<int>(sizeof(digits)));
        while (count < minDigits && count < static_cast<int>(sizeof(digits))) digits[count++] = '0';
        while (count > 0) Bytes(&digits[--count], 1);
    }

    int fd_;
    char buffer_[4096];
    size_t used_ = 0;
};

struct LocalTime {
    int64_t year;
    unsigned month, day, hour, minute, second;
};

// The offset was taken at installation; a change to or from summer time
// since then shifts the report's time by that hour.
LocalTime CrashLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t local = now.tv_sec + g_utcOffsetSeconds;
    int64_t days = local / 86400;
    int64_t secondOfDay = local % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const CivilDate date = CivilFromDays(days);
    return {date.year, date.month, date.day, static_cast<unsigned>(secondOfDay / 3600),
            static_cast<unsigned>(secondOfDay / 60 % 60), static_cast<unsigned>(secondOfDay % 60)};
}

// "<folder><name>_yyyy_mm_dd hh-mm-ss.dmp"; false when it does not fit.
bool BuildReportPath(char* out, size_t size, const char* folder, const LocalTime& t) {
    char digits[64];
    char* p = digits;
    const auto put = [&p](uint64_t value, int width, char after) {
        char reversed[20];
        int count = 0;
        do {
            reversed[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < 20);
        while (count < width) reversed[count++] = '0';
        while (count > 0) *p++ = reversed[--count];
        *p++ = after;
    };
    put(static_cast<uint64_t>(t.year < 0 ? 0 : t.year), 4, '_');
    put(t.month, 2, '_');
    put(t.day, 2, ' ');
    put(t.hour, 2, '-');
    put(t.minute, 2, '-');
    put(t.second, 2, '\0');
    const size_t folderLength = strlen(folder), nameLength = strlen(g_name),
                 timeLength = strlen(digits);
    constexpr char kSuffix[] = ".dmp";
    if (folderLength + nameLength + 1 + timeLength + sizeof(kSuffix) > size) return false;
    char* q = out;
    memcpy(q, folder, folderLength);
    q += folderLength;
    memcpy(q, g_name, nameLength);
    q += nameLength;
    *q++ = '_';
    memcpy(q, digits, timeLength);
    q += timeLength;
    memcpy(q, kSuffix, sizeof(kSuffix));
    return true;
}

void MakeEachLevel(const char* folder) {
    char path[PATH_MAX];
    if (!CopyText(path, sizeof(path), folder)) return;
    for (size_t i = 1; path[i] != '\0'; ++i) {
        if (path[i] != '/') continue;
        path[i] = '\0';
        mkdir(path, 0700);
        path[i] = '/';
    }
}

int OpenReport(const LocalTime& time) {
    char path[PATH_MAX];
    if (g_reportFolder[0] != '\0' && BuildReportPath(path, sizeof(path), g_reportFolder, time)) {
        MakeEachLevel(g_reportFolder);
        const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
    }
    if (!BuildReportPath(path, sizeof(path), g_fallbackFolder, time)) return -1;
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "?";
    }
}

uintptr_t InterruptedAddress(const void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

// Reads a file line by line into a fixed buffer; longer lines are cut.
class LineReader {
public:
    void Reset(int fd) {
        fd_ = fd;
        pos_ = end_ = 0;
    }
    // The next line without its '\n', or null at the end.
    const char* Next() {
        size_t length = 0;
        bool cut = false;
        for (;;) {
            if (pos_ == end_) {
                const ssize_t n = read(fd_, chunk_, sizeof(chunk_));
                if (n <= 0) {
                    if (length == 0 && !cut) return nullptr;
                    break;
                }
                pos_ = 0;
                end_ = static_cast<size_t>(n);
            }
            const char c = chunk_[pos_++];
            if (c == '\n') break;
            if (length + 1 < sizeof(line_)) {
                line_[length++] = c;
            } else {
                cut = true;
            }
        }
        line_[length] = '\0';
        return line_;
    }

private:
    int fd_ = -1;
    char chunk_[4096];
    size_t pos_ = 0, end_ = 0;
    char line_[PATH_MAX + 256];
};

const char* ParseHex(const char* p, uintptr_t& value) {
    value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            value = value * 16 + static_cast<uintptr_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value = value * 16 + static_cast<uintptr_t>(c - 'a' + 10);
        } else {
            return p;
        }
    }
}

const char* SkipField(const char* p) {
    while (*p != '\0' && *p != ' ') ++p;
    while (*p == ' ') ++p;
    return p;
}

// The address addr2line wants: relative to the load address for a
// position-independent module, absolute for a fixed-address program.
uintptr_t ModuleOffset(uintptr_t address, uintptr_t moduleStart, bool headerReadable) {
    if (headerReadable) {
        const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(moduleStart);
        if (memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_type == ET_EXEC)
            return address;
    }
    return address - moduleStart;
}

// Names the module and offset of each frame from one pass over the maps.
void ResolveFrames(int count) {
    for (int i = 0; i < count; ++i) {
        g_frames[i].module[0] = '\0';
        g_frames[i].moduleOffset = 0;
    }
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    static LineReader reader;
    reader.Reset(fd);
    // The first mapping of a file (offset 0) starts with its ELF header.
    static char moduleBasePath[PATH_MAX];
    uintptr_t moduleBase = 0;
    bool moduleBaseReadable = false;
    moduleBasePath[0] = '\0';
    while (const char* line = reader.Next()) {
        uintptr_t start = 0, end = 0, offset = 0;
        const char* p = ParseHex(line, start);
        if (*p != '-') continue;
        p = ParseHex(p + 1, end);
        if (*p != ' ') continue;
        const bool readable = p[1] == 'r';
        p = ParseHex(SkipField(p + 1), offset);  // past the permissions
        p = SkipField(SkipField(p));              // past the device
        const char* path = SkipField(p);          // past the inode
        if (*path == '\0') continue;
        if (offset == 0) {
            moduleBase = start;
            moduleBaseReadable = readable;
            CopyText(moduleBasePath, sizeof(moduleBasePath), path);
        }
        for (int i = 0; i < count; ++i) {
            Frame& frame = g_frames[i];
            if (frame.address < start || frame.address >= end) continue;
            CopyText(frame.module, sizeof(frame.module), path);
            if (strcmp(path, moduleBasePath) == 0) {
                frame.moduleOffset = ModuleOffset(frame.address, moduleBase, moduleBaseReadable);
            } else {
                frame.moduleOffset = frame.address - start + offset;
            }
        }
    }
    close(fd);
}

void WriteBacktrace(ReportWriter& out, int fd, const void* context) {
    static void* addresses[kMaxFrames];
    const int count = backtrace(addresses, kMaxFrames);
    // Start at the interrupted instruction: the frames above it are this
    // handler and the signal trampoline.
    const uintptr_t interrupted = InterruptedAddress(context);
    int first = 0;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        if (reinterpret_cast<uintptr_t>(addresses[i]) == interrupted) {
            first = i;
            found = true;
        }
    }
    const int frames = count - first;
    for (int i = 0; i < frames; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(addresses[first + i]);
        // Callers' frames hold return addresses, which may already lie past
        // the end of a function that ends in a call to a noreturn function.
        g_frames[i].address = (i == 0 && found) ? address : address - 1;
    }
    ResolveFrames(frames);
    out.Text("Backtrace (module +offset for addr2line):\n");
    for (int i = 0; i < frames; ++i) {
        out.Text("#");
        out.Decimal(static_cast<uint64_t>(i), 2);
        out.Text(" ");
        out.Hex(g_frames[i].address, 16);
        out.Text(" ");
        out.Text(g_frames[i].module[0] != '\0' ? g_frames[i].module : "?");
        out.Text(" +");
        out.Hex(g_frames[i].moduleOffset);
        out.Text("\n");
    }
    out.Text("Symbols:\n");
    out.Flush();
    backtrace_symbols_fd(addresses + first, frames, fd);
}

void CopyMemoryMap(ReportWriter& out, int fd) {
    out.Text("Memory map:\n");
    out.Flush();
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char chunk[4096];
    ssize_t n;
    while ((n = read(maps, chunk, sizeof(chunk))) > 0) {
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = write(fd, chunk + done, static_cast<size_t>(n - done));
            if (w <= 0) break;
            done += w;
        }
        if (done < n) break;
    }
    close(maps);
}

void WriteReport(int fd, int signal, const siginfo_t* info, const void* context,
                 const LocalTime& time) {
    ReportWriter out(fd);
    out.Text("Crash report of ");
    out.Text(g_name);
    out.Text("\nSignal: ");
    out.Decimal(static_cast<uint64_t>(signal));
    out.Text(" ");
    out.Text(SignalName(signal));
    out.Text("\nCode: ");
    if (info->si_code < 0) out.Text("-");
    out.Decimal(static_cast<uint64_t>(info->si_code < 0 ? -info->si_code : info->si_code));
    if (info->si_code > 0) {
        out.Text("\nAddress: ");
        out.Hex(reinterpret_cast<uintptr_t>(info->si_addr), 16);
    } else {
        // Sent by raise, kill or abort: the sender is known, no address is.
        out.Text("\nSent by process: ");
        out.Decimal(static_cast<uint64_t>(info->si_pid));
    }
    out.Text("\nThread: ");
    out.Decimal(static_cast<uint64_t>(gettid()));
    out.Text("\nTime: ");
    out.Decimal(static_cast<uint64_t>(time.year), 4);
    out.Text("-");
    out.Decimal(time.month, 2);
    out.Text("-");
    out.Decimal(time.day, 2);
    out.Text(" ");
    out.Decimal(time.hour, 2);
    out.Text(":");
    out.Decimal(time.minute, 2);
    out.Text(":");
    out.Decimal(time.second, 2);
    const long offset = g_utcOffsetSeconds < 0 ? -g_utcOffsetSeconds : g_utcOffsetSeconds;
    out.Text(g_utcOffsetSeconds < 0 ? " UTC-" : " UTC+");
    out.Decimal(static_cast<uint64_t>(offset / 3600), 2);
    out.Text(":");
    out.Decimal(static_cast<uint64_t>(offset / 60 % 60), 2);
    out.Text("\n");
    if (signal == SIGABRT && g_haveException.load()) {
        out.Text("Uncaught exception: ");
        out.Text(g_exceptionType);
        out.Text(": ");
        out.Text(g_exceptionWhat);
        out.Text("\n");
    }
    WriteBacktrace(out, fd, context);
    CopyMemoryMap(out, fd);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const pid_t self = gettid();
    pid_t none = 0;
    if (!g_reportingThread.compare_exchange_strong(none, self)) {
        // Another thread is writing the report and will end the process;
        // a fault inside this handler just dies by its signal.
        if (none != self) {
            for (;;) pause();
        }
    } else {
        const LocalTime time = CrashLocalTime();
        const int fd = OpenReport(time);
        if (fd >= 0) {
            WriteReport(fd, signal, info, context, time);
            close(fd);
        }
    }
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    // Pending until the handler returns with the signal unblocked; a fault
    // would also recur on its own when the instruction runs again.
    raise(signal);
    errno = savedErrno;
}

[[noreturn]] void OnTerminate() {
    g_exceptionType[0] = '\0';
    g_exceptionWhat[0] = '\0';
    if (std::exception_ptr current = std::current_exception()) {
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            int status = 0;
            char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            CopyCut(g_exceptionType, sizeof(g_exceptionType),
                    readable != nullptr ? readable : type->name());
            free(readable);
        }
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            CopyCut(g_exceptionWhat, sizeof(g_exceptionWhat), e.what());
        } catch (...) {
        }
    } else {
        CopyCut(g_exceptionType, sizeof(g_exceptionType), "std::terminate without an exception");
    }
    g_haveException.store(true);
    abort();
}

// One alternate stack per thread, released when the thread ends.
class AlternateStack {
public:
    AlternateStack() {
        const long minimum = sysconf(_SC_MINSIGSTKSZ);
        size_ = kAlternateStackBytes + (minimum > 0 ? static_cast<size_t>(minimum) : 0);
        void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = size_;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(memory, size_);
            return;
        }
        memory_ = memory;
    }
    ~AlternateStack() {
        if (memory_ == nullptr) return;
        stack_t disable{};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
        munmap(memory_, size_);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    void* memory_ = nullptr;
    size_t size_ = 0;
};

void GiveThreadAlternateStack() { thread_local AlternateStack stack; }

}  // namespace

void InstallCrashReporter(const char* name) {
    CopyCut(g_name, sizeof(g_name), name);
    // Too long a path leaves only the fallback: a cut one would point elsewhere.
    CopyText(g_reportFolder, sizeof(g_reportFolder), (StateDir() + "Mdump/").c_str());
    const char* tmp = getenv("TMPDIR");
    std::string fallback = (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp/";
    if (fallback.back() != '/') fallback += '/';
    if (!CopyText(g_fallbackFolder, sizeof(g_fallbackFolder), fallback.c_str()))
        CopyText(g_fallbackFolder, sizeof(g_fallbackFolder), "/tmp/");
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) != nullptr) g_utcOffsetSeconds = local.tm_gmtoff;

    // The first backtrace loads the unwinder, which must not happen in the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    GiveThreadAlternateStack();
    SetThreadStartHook(&GiveThreadAlternateStack);
    std::set_terminate(&OnTerminate);

    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace core
