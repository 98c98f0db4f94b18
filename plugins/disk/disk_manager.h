// A loaded disk set shared by the search object and every reader opened on
// it: the index manager is destroyed with its last holder, so a search that
// moves to another folder never pulls it from under an open reader.
#pragma once

#include <memory>
#include <string>

using DiskManager = std::shared_ptr<const unsigned long>;

// The manager over the four disks of `root`; null when none could be made.
DiskManager OpenDiskManager(const std::string& root);
