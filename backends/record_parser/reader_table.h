// The record parser's 64 reader slots. A handle is a slot number. Every call
// takes the reader of its slot as a shared pointer copied under the table
// lock, so a reader closed or ended meanwhile lives on until the calls
// holding it return. Before Start and after Stop no handle is valid.
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "backends/record_parser/h264_stream_rder.h"

class ReaderTable {
public:
    static constexpr int kSlots = 64;

    // Starting a started table keeps its readers.
    void Start();
    // Empties every slot; the readers close as their last users let go.
    void Stop();
    bool Started() const;

    // The lowest free slot takes the reader; -1 when none is free or the
    // table is stopped.
    int Add(std::shared_ptr<CH264Stream_Rder> reader);
    // Null for a handle outside 0..63, an empty slot or a stopped table.
    std::shared_ptr<CH264Stream_Rder> Find(int handle) const;
    // False when there was nothing to remove.
    bool Remove(int handle);

private:
    mutable std::mutex lock_;
    bool started_ = false;
    std::array<std::shared_ptr<CH264Stream_Rder>, kSlots> slots_;
};

// The library's one table.
ReaderTable& Readers();
