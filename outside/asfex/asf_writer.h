// The writer behind the ASF_ writing calls: streams described first, then
// frames packed into packets, then the index and the final header.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "outside/asfex/asf_objects.h"
#include "outside/asfex/asfex.h"
#include "outside/asfex/file_layout.h"
#include "outside/asfex/output_file.h"
#include "outside/asfex/packet_writer.h"

struct AsfWriter {
public:
    // 0 or ASF_E_OPEN.
    static int Create(const char* path, std::unique_ptr<AsfWriter>& out);

    int AddVideo(const AsfVideoParams& params, int& stream);
    int AddAudio(const AsfAudioParams& params, int& stream);
    int AddBinary(std::span<const uint8_t> headerBlock, int& stream);
    int Begin();
    int WriteFrame(int stream, int64_t timeMs, std::span<const uint8_t> data, bool keyFrame);
    int End();
    int Commit();

    AsfWriter(const AsfWriter&) = delete;
    AsfWriter& operator=(const AsfWriter&) = delete;

private:
    AsfWriter() = default;

    enum class State { Describing, Writing, Ended, Committed };

    int AddStream(asfex::StreamInfo stream, int& number);
    // The first I/O error sticks: every later call returns it.
    int Fail(int error);
    int WriteFinishedPackets();
    std::vector<asfex::IndexEntry> IndexEntries() const;
    asfex::FileTotals FinalTotals(bool indexed) const;

    struct WrittenKeyFrame {
        uint32_t presentationTime;
        asfex::PacketWriter::Placement placement;
    };

    asfex::OutputFile file_;
    State state_ = State::Describing;
    int error_ = 0;
    std::vector<asfex::StreamInfo> streams_;
    std::vector<uint8_t> objectNumbers_;  // next per stream, by index in streams_
    asfex::FileTotals totals_;
    asfex::PacketWriter packets_;
    int videoStream_ = 0;
    std::vector<WrittenKeyFrame> keyFrames_;
    bool wroteFrame_ = false;
    uint32_t lastPresentationTime_ = 0;
};
