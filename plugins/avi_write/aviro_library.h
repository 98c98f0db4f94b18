// One of the two AVI libraries, Aviro_Normal.so (type 1) or Aviro.so (type
// 2), found in the program folder by its stem, opened by absolute path and
// resolved once per module; readers and writers share it by reference.
#pragma once

#include <memory>

#include "outside/aviro/aviro.h"
#include "platform/core/dynamic_library.h"

inline constexpr int kAviroNormalType = 1;
inline constexpr int kAviroRecorderType = 2;

struct AviroLibrary {
    core::DynamicLibrary library;
    decltype(&AR_OpenFile) openFile = nullptr;
    decltype(&AR_ReadFrame) readFrame = nullptr;
    decltype(&AR_BackwardIFrame) backwardIFrame = nullptr;
    decltype(&AR_ForwardIFrame) forwardIFrame = nullptr;
    decltype(&AR_Seek_FirstIFrame) seekFirstIFrame = nullptr;
    decltype(&AR_Seek_End) seekEnd = nullptr;
    decltype(&AR_Seek_IFrame) seekIFrame = nullptr;
    decltype(&AR_Get_Total_Time) totalTime = nullptr;
    // Optional: a library without it tells whole seconds only.
    decltype(&AR_Get_Total_Us) totalUs = nullptr;
    decltype(&AR_CloseFile) closeFile = nullptr;
    decltype(&AR_ReadHeader) readHeader = nullptr;
    decltype(&AR_KROhead) kroHead = nullptr;
    decltype(&AR_GetLastPos) lastPos = nullptr;
    decltype(&AW_OpenFile) writeOpen = nullptr;
    decltype(&AW_Set_Video) writeVideo = nullptr;
    decltype(&AW_Set_Audio) writeAudio = nullptr;
    decltype(&AW_WriteFrame) writeFrame = nullptr;
    decltype(&AW_CloseFile) writeClose = nullptr;
    decltype(&AW_set_index) writeIndex = nullptr;
    decltype(&AW_WriteHeader) writeHeader = nullptr;
};

// The library of `type` with every entry point, or null (logged) when it
// is absent, does not load or lacks one. Loaded once per module.
std::shared_ptr<const AviroLibrary> LoadAviroLibrary(int type);
