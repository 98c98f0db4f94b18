/*
 * Joins the program's wide-text interface to the desktop and the system. Texts are converted on
 * the way in and out, and the work goes to the gui and core helpers or straight to the socket
 * library. Registration writes the desktop entry that IsFileTypeRegistered later compares with, so
 * the two must agree on the entry's name and open command. The functions share no state.
 */
#include "foundation/shell_helpers.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string_view>

#include "foundation/helpers/version_helpers.h"
#include "platform/core/child_reaper.h"
#include "platform/core/codec.h"
#include "platform/core/folder_listing.h"
#include "platform/core/mount_table.h"
#include "platform/core/process.h"
#include "platform/gui/desktop_associations.h"

namespace {

std::string Utf8(const std::wstring& text) { return core::EncodeText(CP_UTF8, text); }

bool EqualsFolded(std::string_view a, std::string_view b) {
    return core::CompareNamesFolded(a, b) == 0;
}

}  // namespace

bool IsFileTypeRegistered(const std::wstring& extension, const std::wstring& progId,
                          const std::wstring& programPath) {
    const std::string id = Utf8(progId);
    const auto handler = gui::DefaultHandler(Utf8(extension));
    // The default handler is named by its entry file, so the ProgID "abc" matches "abc.desktop".
    if (!handler || !EqualsFolded(*handler, id + ".desktop")) return false;
    const auto exec = gui::ReadDesktopExec(id);
    // The expected command is built by the same helper family that handles the entries, so a
    // program that has moved to another path no longer counts as registered.
    return exec && EqualsFolded(*exec, gui::BuildOpenCommand(Utf8(programPath)));
}

void RegisterFileAssociation(const std::wstring& extension, const std::wstring& programPath,
                             const std::wstring& progId, const std::wstring& iconText,
                             const std::wstring& description) {
    const std::string ext = Utf8(extension);
    const std::string id = Utf8(progId);
    gui::WriteMimePackage();
    // The entry is written before it is made the default, so that the default names an entry
    // already in place; the desktop is told last, once all changes are made.
    gui::WriteDesktopEntry(id, Utf8(programPath), Utf8(iconText), Utf8(description), ext);
    gui::SetDefaultHandler(ext, id);
    gui::NotifyAssociationsChanged();
}

void RunCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    if (program.empty()) return;
    const std::string path = Utf8(program);
    // By convention argv[0] is the program itself, so the caller's arguments start at argv[1].
    std::vector<std::string> argv{path};
    for (const std::wstring& argument : arguments) argv.push_back(Utf8(argument));
    const pid_t pid = core::SpawnProcess(path, argv);
    // A child that ends stays a zombie until someone waits for it, and this function does not.
    // Without a positive pid there is no child to reap.
    if (pid > 0) core::ReapInBackground(pid);
}

std::vector<std::wstring> MountPointsOfBlockDevices(const std::string& mountTable) {
    std::vector<std::wstring> mountPoints;
    for (const core::MountEntry& entry : core::ParseMountTable(mountTable)) {
        if (core::IsBlockDeviceMount(entry))
            mountPoints.push_back(core::DecodeText(CP_UTF8, entry.mountFolder));
    }
    return mountPoints;
}

std::vector<std::wstring> ListLocalDrives() {
    return MountPointsOfBlockDevices(core::ReadMountTable());
}

int GetProgramFileVersionW(wchar_t* buffer, UINT& length) {
    char text[MAX_PATH];
    GetExeFileVersionA(text);
    const std::wstring version = core::DecodeText(CP_ACP, text);
    // Counts the terminator, as the version resource reported it.
    const UINT needed = static_cast<UINT>(version.size() + 1);
    // `length` serves both ways, so the capacity must be saved before the needed length overwrites
    // it.
    const UINT capacity = length;
    length = needed;
    // An exact fit is refused too: "1.2.3" needs 6, so a capacity of 6 gives 0 and 7 gives 1. The
    // caller finds the 6 in `length` either way.
    if (needed >= capacity) return 0;
    std::wmemcpy(buffer, version.c_str(), needed);
    return 1;
}

int GetHostAddresses(std::wstring& hostName, std::vector<std::wstring>& addresses) {
    char name[256] = {};
    // gethostname may leave a cut-off name without a terminator; the zeroed last byte, kept out of
    // the size passed, ends the text in that case.
    if (gethostname(name, sizeof(name) - 1) != 0) {
        std::printf("Error %d when getting local host name.\n", errno);
        return 1;
    }
    // Set before the lookup, so the caller has the name even when resolving it fails and 1 is
    // returned.
    hostName = core::DecodeText(CP_ACP, name);
    std::printf("Host name is: %s\n", name);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type every address comes once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0) {
        std::printf("Yow! Bad host lookup.");
        return 1;
    }
    // Addresses are added to what the vector already holds; it is not cleared first.
    for (const addrinfo* entry = result; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        char dotted[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof(dotted)))
            addresses.push_back(core::DecodeText(CP_ACP, dotted));
    }
    // The list belongs to this function after a successful lookup, and the texts were copied out
    // of it before it is released.
    freeaddrinfo(result);
    return 0;
}
