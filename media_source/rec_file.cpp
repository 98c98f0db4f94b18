/*
 * Holds the default answers of the optional reader calls and the getters that copy out the state a
 * derived reader has filled. The getters are not virtual and do not take the lock.
 */
#include "media_source/rec_file.h"

#include "media_source/watermark.h"

// The rest of the record is zeroed by its initializer; the type is set here so that a reader which
// sets none reports it as unknown.
CRecFile::CRecFile() { m_fileInfo.recordType = ZIDERO_RECORD_TYPE_UNKNOWN; }

CRecFile::~CRecFile() = default;

int CRecFile::HasWaterMark() { return 0; }

void CRecFile::GetWaterMarkKeyUser(char*, char*) {}

uint64_t CRecFile::SeekIFrameAndGetPts(uint64_t) { return 0; }

int CRecFile::HasGPS() { return 1; }

void CRecFile::GetVideoParam(int*, int*, double*, char*) {}

void CRecFile::GetAudioParam(int*, int*, int*, int*, int*) {}

void CRecFile::GetVideoHead(const uint8_t**, uint32_t*) {}

int CRecFile::IsWaterMarkFrame(const uint8_t* frame, uint32_t length) const {
    // The tag is tested first, so the rule is not run without one; its result 0 means a match.
    return m_waterMarkTag != nullptr && CheckWaterMarkRule(frame, length, m_waterMarkTag) == 0 ? 1 : 0;
}

int CRecFile::GetWaveFormat(ZIDERO_WAVE_FORMAT* format, int* frameBytes, int* audioType, int* audioExtra) const {
    // Each output may be null on its own and is then skipped.
    if (format) *format = m_waveFormat;
    if (frameBytes) *frameBytes = m_frameBytes;
    if (audioType) *audioType = m_audioType;
    if (audioExtra) *audioExtra = m_audioExtra;
    return 0;
}

int CRecFile::GetFileInfo(ZIDERO_FILE_INFO* info) const {
    if (info == nullptr) return 1;
    *info = m_fileInfo;
    return 0;
}

int CRecFile::GetTerminalInfo(ZIDERO_TERMINAL_INFO* terminal) const {
    if (terminal == nullptr) return 1;
    *terminal = m_terminalInfo;
    // The same 1 also answers a null pointer, so the result alone does not tell the two cases
    // apart.
    return m_hasTerminalInfo ? 0 : 1;
}

int CRecFile::GetIOName(ZIDERO_IO_NAME* ioNames) const {
    if (ioNames == nullptr) return 1;
    *ioNames = m_ioName;
    return m_hasIOName ? 0 : 1;
}
