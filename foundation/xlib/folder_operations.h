// Folder walkers of the utility library: list, delete, copy or move the files
// of a folder (and of its subfolders on request) that pass an extension
// filter, remove a tree, prune old files, and the single-file operations they
// use. Folders are visited in the listing's sorted order. Walks that list or
// copy follow links to folders but enter each folder once, so a link loop
// ends; walks that delete or move never follow such a link and handle it as
// an entry of its own, so they never reach outside the tree.
//
// Paths are wide texts, UTF-8 on the file system; '\' is taken as '/' and a
// leading drive letter names its mount folder. A folder may end in a
// separator or not. Lists are appended to, never emptied. The bool results
// are false only when the first folder cannot be searched (and for
// EnumFolderFiles when the callback stopped the walk); single files that
// fail are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/xlib/x_date_time.h"

// Copies through a temporary file in the target's folder that takes the
// source's modification time; with `failIfExists` an existing target stays.
bool CopyFileW(const std::wstring& source, const std::wstring& target, bool failIfExists);
// Renames without ever replacing the target; across file systems the file
// stays where it is.
bool MoveFileW(const std::wstring& source, const std::wstring& target);
// unlink: never removes a folder.
bool DeleteFileW(const std::wstring& path);
// rmdir: only an empty folder.
bool RemoveDirectoryW(const std::wstring& path);

// Filters of FindFiles and the delete, copy and move walkers compare the
// extension of a file's name (from its last '.') case-insensitively with the
// filter, which carries its dot (".avi"); "" and "*.*" pass every file.

// Appends each passing file: its name alone with `namesOnly`, else the folder
// path followed by the name.
bool FindFiles(const std::wstring& folder, std::vector<std::wstring>& list,
               const std::wstring& filter, bool recurse, bool namesOnly);

// Receives a file's full path and the caller's pointer; false stops the walk.
using EnumFolderFilesCallback = bool (*)(std::wstring path, void* user);

// Calls `callback` (when not null) with the full path of each passing file.
// Here the filter is compared exactly, case included; "" passes every file.
// A stop anywhere in the tree ends the whole walk and gives false.
bool EnumFolderFiles(const std::wstring& folder, bool recurse, const std::wstring& filter,
                     EnumFolderFilesCallback callback, void* user);
// Appends the full path of each file EnumFolderFiles passes.
bool CollectFolderFiles(const std::wstring& folder, bool recurse, const std::wstring& filter,
                        std::vector<std::wstring>& list);

// Deletes each passing file, then removes every folder walked that has
// become empty, the given one included.
bool DeleteFolderFiles(const std::wstring& folder, const std::wstring& filter, bool recurse);
// Deletes everything below `folder` and the folder itself; true at once when
// FolderExists denies the folder.
bool RemoveFolderTree(const std::wstring& folder);

// Copies each passing file to the same name below `destination`, replacing an
// existing file. A destination folder is made just before its first file is
// copied, so a folder without a passing file makes none.
bool CopyFolderFiles(const std::wstring& source, const std::wstring& destination,
                     const std::wstring& filter, bool recurse);
// Like CopyFolderFiles, but each destination folder is made at the start and
// existing files in it are kept.
bool CopyFolderFilesKeep(const std::wstring& source, const std::wstring& destination,
                         const std::wstring& filter, bool recurse);
// Like CopyFolderFilesKeep, for files last written (local time) after `since`.
bool CopyFolderFilesSince(const std::wstring& source, const std::wstring& destination,
                          const std::wstring& filter, bool recurse, const xDateTime& since);
// Moves each passing file (a file whose target exists stays); destination
// folders are made as by CopyFolderFiles, and source folders that have become
// empty are removed.
bool MoveFolderFiles(const std::wstring& source, const std::wstring& destination,
                     const std::wstring& filter, bool recurse);

// Deletes each file more than `days` whole days old (by its local last-write
// time) whose name contains `namePart` (case included; "" passes all) and
// whose extension passes `filter`. The filter is trimmed, "*.*" is dropped
// and "*." read as ".", so "*.log" and ".log" select the same files and
// "*.*" all of them; it is compared case included. With `removeEmpty`, every
// folder walked that has become empty is removed, the given one included.
void DeleteOldFiles(const std::wstring& folder, int32_t days, const std::wstring& filter,
                    const std::wstring& namePart, bool recurse, bool removeEmpty);
