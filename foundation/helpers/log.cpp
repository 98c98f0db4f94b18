#include "foundation/helpers/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/helpers/file_helpers.h"
#include "foundation/helpers/log_format.h"
#include "foundation/helpers/time_helpers.h"
#include "platform/core/clock.h"
#include "platform/core/folders.h"
#include "platform/core/log_sink.h"
#include "platform/core/owner_only.h"
#include "platform/core/profile.h"

namespace {

constexpr long long kRollOverBytes = 1048576;
constexpr int kDefaultSizeLimitMegabytes = 5;
constexpr int kDefaultLevel = 2;

// A module's first log line may come from an engine thread while another
// thread asks for the logger too.
std::mutex g_instanceLock;

// A line the platform layers give while the logger reads its own settings
// (a LOG.INI refused for its size) on that same thread waits until the
// logger can take it. No thread-local storage: it would outlive an unloaded
// module.
std::atomic<std::thread::id> g_settingsReader{};
std::mutex g_heldLock;
std::vector<std::pair<int, std::string>> g_heldLines;

void WritePlatformLine(int level, const char* line) {
    if (g_settingsReader.load() == std::this_thread::get_id()) {
        std::lock_guard<std::mutex> guard(g_heldLock);
        g_heldLines.emplace_back(level, line);
        return;
    }
    if (CLog* logger = CLog::GetInstance()) logger->WriteText(level, line);
}

void WriteHeldLines(CLog* logger) {
    std::vector<std::pair<int, std::string>> lines;
    {
        std::lock_guard<std::mutex> guard(g_heldLock);
        lines.swap(g_heldLines);
    }
    if (logger != nullptr)
        for (const auto& [level, text] : lines) logger->WriteText(level, text.c_str());
}

// The platform layers sit below this library and log through a sink; linking
// the log into a module makes that module's logger their sink.
[[maybe_unused]] const bool g_platformLinesLogged = (core::SetLogSink(&WritePlatformLine), true);

}  // namespace

CLog* CLog::s_instance = nullptr;

CLog* CLog::GetInstance() {
    CLog* created = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_instanceLock);
        if (s_instance != nullptr) return s_instance;
        const LogProfile profile = InstalledLogProfile();
        if (profile.disabled || ModuleLogDetached()) return nullptr;
        s_instance = created = new (std::nothrow) CLog(profile);
    }
    WriteHeldLines(created);
    return created;
}

void CLog::DestroyInstance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    delete s_instance;
    s_instance = nullptr;
}

CLog::CLog(const LogProfile& profile) : m_profile(profile) {
    if (profile.name != nullptr) m_name = profile.name;
    m_folder = core::StateDir() + "Log/";
    GetLocalTime(&m_startTime);
    m_currentTime = m_startTime;
    ReadSettings();
}

CLog::~CLog() { Close(); }

void CLog::ReadSettings() {
    g_settingsReader.store(std::this_thread::get_id());
    m_settingsPath = core::SeedConfigFile("LOG.INI");
    const char* path = m_settingsPath.c_str();
    m_level = static_cast<int>(GetPrivateProfileIntA("LOG", "LEVEL", kDefaultLevel, path));
    int sizeLimit = static_cast<int>(GetPrivateProfileIntA("LOG", "SIZE", kDefaultSizeLimitMegabytes, path));
    if (sizeLimit < 6 || sizeLimit > 1024) sizeLimit = kDefaultSizeLimitMegabytes;
    m_sizeLimitMegabytes = sizeLimit;
    m_settingsReadTick = GetTickCount();
    g_settingsReader.store(std::thread::id{});
}

// A changed LEVEL or SIZE then takes effect at the first line after the
// period, while the host keeps running.
void CLog::RereadSettingsWhenDue() {
    if (m_profile.settingsRereadMs == 0) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (TickElapsed(&m_settingsReadTick, m_profile.settingsRereadMs)) ReadSettings();
    }
    WriteHeldLines(this);
}

void CLog::SetName(const char* name) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_name.assign(name, strnlen(name, MAX_PATH - 1));
}

void CLog::Write(CLog* logger, int level, const char* format, ...) {
    if (logger == nullptr) return;
    logger->RereadSettingsWhenDue();
    if (level < logger->m_level) return;
    std::lock_guard<std::mutex> guard(logger->m_lock);
    va_list args;
    va_start(args, format);
    vsnprintf(logger->m_formatBuffer, sizeof(logger->m_formatBuffer), format, args);
    va_end(args);
    logger->AppendLine(logger->m_formatBuffer);
}

void CLog::WriteText(int level, const char* text) {
    RereadSettingsWhenDue();
    if (level < m_level) return;
    std::lock_guard<std::mutex> guard(m_lock);
    AppendLine(text);
}

int CLog::Close() {
    if (m_fd >= 0) {
        close(m_fd);  // also releases the flock that kept the trim away
        m_fd = -1;
    }
    return 1;
}

int CLog::Open() {
    if (m_fd >= 0) return 1;
    // Trimming only here keeps the per-line cost to one write.
    TrimFolderToSize(m_folder.c_str(), m_sizeLimitMegabytes);
    GetLocalTime(&m_startTime);
    MakeFileName();
    // Logs may name files, folders and users: the owner's alone.
    core::MakePrivateFolders(m_folder);
    const int fd = open(m_fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return 0;
    core::NarrowToOwnerOnly(fd);
    // Linux lets anyone unlink an open file: the shared lock is what tells
    // the folder trim of every logger that this file is in use.
    struct stat info {};
    if (flock(fd, LOCK_SH) != 0 || fstat(fd, &info) != 0) {
        close(fd);
        return 0;
    }
    m_fd = fd;
    m_fileSize = info.st_size;
    return 1;
}

void CLog::MakeFileName() {
    GetLocalTime(&m_currentTime);
    m_fileName = FormatLogFileName(m_profile.fileNaming, m_folder, m_name, m_startTime, m_currentTime);
}

void CLog::AppendLine(const char* text) {
    if (m_fd < 0 && !Open()) return;
    if (m_fileSize > kRollOverBytes) {
        Close();
        if (!Open()) return;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    const size_t capacity = sizeof(m_lineBuffer) - 1;  // the line stays a C string
    const int prefix = FormatLogLinePrefix(m_lineBuffer, sizeof(m_lineBuffer), now, m_profile.prefix);
    if (prefix < 0) return;
    // A cut line keeps its CR LF, so the next line still starts on its own.
    size_t length = static_cast<size_t>(prefix);
    const size_t room = capacity - 2 - length;
    const size_t textLength = strnlen(text, room);
    memcpy(m_lineBuffer + length, text, textLength);
    length += textLength;
    m_lineBuffer[length++] = '\r';
    m_lineBuffer[length++] = '\n';
    m_lineBuffer[length] = '\0';
    const ssize_t written = write(m_fd, m_lineBuffer, length);
    if (written > 0) m_fileSize += written;
}
