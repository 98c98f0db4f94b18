// Shell helpers of the application: file-type registration on the desktop's
// associations, starting a program, local drives, the program version and the
// host's addresses. Texts are wide; paths reach the system as UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/win_types.h"

// True when the extension's default program is the ProgID's desktop entry and
// that entry opens files with `programPath`, both compared ignoring ASCII case.
bool IsFileTypeRegistered(const std::wstring& extension, const std::wstring& progId,
                          const std::wstring& programPath);

// Writes the ProgID's desktop entry (the icon text is used only when it names
// an image file, not "<program>,0") and our MIME package, makes the entry the
// extension's default program, and tells the desktop. Failures of the single
// steps are not reported.
void RegisterFileAssociation(const std::wstring& extension, const std::wstring& programPath,
                             const std::wstring& progId, const std::wstring& iconText,
                             const std::wstring& description);

// Starts `program` with `arguments` (argv[1] onward) without a shell, in this
// environment and folder, and does not wait; the child is reaped in the
// background. Nothing happens for an empty program.
void RunCommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

// The mount points of file systems on block devices (a source starting with
// "/dev/"), in the order of the mount table.
std::vector<std::wstring> ListLocalDrives();
// The same from the text of a mount table (/proc/self/mounts format).
std::vector<std::wstring> MountPointsOfBlockDevices(const std::string& mountTable);

// The program's version text. `length` holds the buffer's capacity on entry
// and receives the text's length counting the terminator. The text is copied
// and 1 returned only when that length is smaller than the capacity;
// otherwise 0 with the buffer untouched.
int GetProgramFileVersionW(wchar_t* buffer, UINT& length);

// Reads the host name and appends its IPv4 addresses, in the resolver's
// order, as dotted text. 0 on success, 1 when the name cannot be read or
// resolved; progress and errors go to standard output.
int GetHostAddresses(std::wstring& hostName, std::vector<std::wstring>& addresses);

// Showing files in the desktop's file manager, without a shell: the session
// bus's org.freedesktop.FileManager1 when it is there, else the folder opened
// as a URL. Tests swap the handler (`reveal` true: show the file selected in
// its folder; false: open the folder).
using FileManagerHandler = std::function<void(const std::wstring& path, bool reveal)>;
// Installs `handler` (an empty one restores the default) and returns the
// previous one, empty when that was the default.
FileManagerHandler SetFileManagerHandler(FileManagerHandler handler);
void OpenFolderInFileManager(const std::wstring& folder);
void RevealFileInFileManager(const std::wstring& file);
