// The reader behind the ASF_ reading calls: frames in file order, seeks by
// time and steps between video key frames over one file or block of memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "outside/asfex/asfex.h"
#include "platform/core/random_access_source.h"
#include "outside/asfex/data_packet.h"
#include "outside/asfex/file_layout.h"
#include "outside/asfex/frame_cursor.h"
#include "outside/asfex/key_frame_index.h"

struct AsfReader {
public:
    // Reads the header and the data object's header only. 0 or an ASF_E_ code.
    static int Open(std::unique_ptr<core::RandomAccessSource> source, std::unique_ptr<AsfReader>& out);

    const AsfFileInfo& FileInfo() const { return info_; }

    // Each call fills `frame` only on success; the frame then owns its bytes.
    int ReadFrame(AsfFrame& frame);
    int SeekFrame(int stream, uint64_t timeMs);
    void SeekEnd();
    int BackwardKeyFrame(AsfFrame& frame);
    int ForwardKeyFrame(AsfFrame& frame);

    AsfReader(const AsfReader&) = delete;
    AsfReader& operator=(const AsfReader&) = delete;

private:
    AsfReader(std::unique_ptr<core::RandomAccessSource> source, asfex::FileLayout layout);

    void DescribeFile();
    asfex::KeyFrameIndex& Keys();
    void Rewind();
    // The next read gives this key frame; frames that complete before it are
    // passed over.
    void PositionAt(const asfex::KeyFrame& key);

    std::unique_ptr<core::RandomAccessSource> source_;
    asfex::FileLayout layout_;
    AsfFileInfo info_{};
    asfex::FrameCursor cursor_;
    std::unique_ptr<asfex::KeyFrameIndex> keys_;  // made at the first seek or step
    // The frame last handed out, or the read position when nothing was
    // handed out since the last seek.
    asfex::Location anchor_;
    bool handedOut_ = false;
    std::optional<asfex::Location> target_;
};
