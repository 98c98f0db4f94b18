// The channel reader's benchmarks: their recordings, written under `root`
// before the benchmarks run; false when they cannot be.
#pragma once

#include <string>

bool WriteChannelReaderFiles(const std::string& root);
