// The base of every module's reader: one object per open file, the handle of
// the read exports. A reader fills the protected state in OpenFile and takes
// its lock around close, read and seek; the lock is recursive, so a seek that
// reads may call the other locked operations. The optional calls have
// default answers, so a reader overrides only those its files can answer.
#pragma once

#include <cstdint>

#include "foundation/helpers/mutex_lock.h"
#include "media_source/zidero.h"

class CRecFile {
public:
    CRecFile();
    virtual ~CRecFile();
    CRecFile(const CRecFile&) = delete;
    CRecFile& operator=(const CRecFile&) = delete;

    // Optional: no watermark, and the key and user are left as they are.
    virtual int HasWaterMark();
    virtual void GetWaterMarkKeyUser(char* key, char* user);
    // 0 opened, 1 failed, 2 protected and `checkKey` set and no key fits.
    virtual int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) = 0;
    virtual int CloseFile() = 0;
    virtual int SeekBegin() = 0;
    // 0 with the next frame, 1 at the end or on an error.
    virtual int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) = 0;
    virtual int SeekIFrame(uint64_t us, int ignored) = 0;
    // One key-frame step each, in opposite directions (zidero_exports.h).
    virtual int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) = 0;
    virtual int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) = 0;
    // Optional: 0, nothing moves.
    virtual uint64_t SeekIFrameAndGetPts(uint64_t us);
    // Optional: 1, the recording may carry GPS information.
    virtual int HasGPS();
    // Optional, the three below: the outputs are left as they are.
    // `codec` holds ZIDERO_CODEC_TEXT_SIZE bytes.
    virtual void GetVideoParam(int* width, int* height, double* frameRate, char* codec);
    virtual void GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5);
    virtual void GetVideoHead(const uint8_t** head, uint32_t* length);

    // Copies of the state OpenFile filled. 0, or 1 for the terminal texts and
    // input names when the file had none (the zeroed record is copied).
    int GetWaveFormat(ZIDERO_WAVE_FORMAT* format, int* frameBytes, int* audioType, int* audioExtra) const;
    int GetFileInfo(ZIDERO_FILE_INFO* info) const;
    int GetTerminalInfo(ZIDERO_TERMINAL_INFO* terminal) const;
    int GetIOName(ZIDERO_IO_NAME* ioNames) const;
    // 1 when the frame carries the module's watermark (the rule of
    // ZIDERO_CheckWaterMark with the tag the reader was given), else 0.
    int IsWaterMarkFrame(const uint8_t* frame, uint32_t length) const;

protected:
    CMutexLock m_lock;
    ZIDERO_WAVE_FORMAT m_waveFormat{1, 1, 8000, 16000, 2, 16, 0, 0};
    int m_frameBytes = 1280;
    int m_audioType = ZIDERO_AUDIO_TYPE_PCM;
    int m_audioExtra = 1;
    ZIDERO_FILE_INFO m_fileInfo{};
    int m_hasTerminalInfo = 0;
    ZIDERO_TERMINAL_INFO m_terminalInfo{};
    int m_hasIOName = 0;
    ZIDERO_IO_NAME m_ioName{};
    // Set when a read finds nothing more; cleared by a successful read and on close.
    int m_endOfFile = 0;
    // The ASF reader's key frames are scrambled while no key fitted.
    int m_keyFramesScrambled = 0;
    // The module's three-character watermark tag; none marks no frame.
    const char* m_waterMarkTag = nullptr;
};
