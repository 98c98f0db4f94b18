// Shared pieces of the AVI library tests: Aviro.so or Aviro_Normal.so loaded
// by absolute path from the program folder, files written through their AW_
// calls and read back whole through their AR_ calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/aviro/aviro.h"
#include "platform/core/dynamic_library.h"
#include "tests/fixtures/avi_recordings/recorder_avi_builder.h"

namespace avitest {

struct AviroApi {
    core::DynamicLibrary library;
    decltype(&AR_OpenFile) openFile = nullptr;
    decltype(&AR_ReadFrame) readFrame = nullptr;
    decltype(&AR_ForwardIFrame) forwardIFrame = nullptr;
    decltype(&AR_BackwardIFrame) backwardIFrame = nullptr;
    decltype(&AR_Seek_FirstIFrame) seekFirstIFrame = nullptr;
    decltype(&AR_Seek_IFrame) seekIFrame = nullptr;
    decltype(&AR_Get_Total_Time) totalTime = nullptr;
    decltype(&AR_Get_Total_Us) totalUs = nullptr;
    decltype(&AR_ReadHeader) readHeader = nullptr;
    decltype(&AR_CloseFile) closeFile = nullptr;
    decltype(&AW_OpenFile) writeOpen = nullptr;
    decltype(&AW_set_index) writeIndex = nullptr;
    decltype(&AW_Set_Video) writeVideo = nullptr;
    decltype(&AW_Set_Audio) writeAudio = nullptr;
    decltype(&AW_WriteHeader) writeHeader = nullptr;
    decltype(&AW_WriteFrame) writeFrame = nullptr;
    decltype(&AW_CloseFile) writeClose = nullptr;
};

// "Aviro" or "Aviro_Normal", loaded once per process and kept.
AviroApi& Library(const std::string& name);

// A fresh path below the test home.
std::string FreshPath(const std::string& name);

struct AudioFormat {
    uint32_t formatTag = 69;  // G.726
    uint32_t bitRate = 40;    // kbit/s
    uint32_t bits = 16;
};

// Writes `frames` after a head through the library's AW_ calls: H.264 CIF
// at 25 per second and the audio format. 0 or the first error number.
int WriteThroughLibrary(AviroApi& api, const std::string& path, const std::vector<uint8_t>& head,
                        const std::vector<avifixture::AviFrameSpec>& frames, const AudioFormat& audio = {});

struct ReadFrame {
    int type = 0;
    int key = 0;
    uint64_t time = 0;
    std::vector<uint8_t> bytes;
};

// Every frame from the start to the end.
std::vector<ReadFrame> ReadAll(AviroApi& api, AviroReader* reader);

}  // namespace avitest
