// The reader of the recorders' AVI files: opens, reads and seeks through
// one of the two AVI libraries (Aviro_Normal.so for names beginning with
// 'I', else Aviro.so, falling back on Aviro_Normal.so when Aviro.so cannot
// open the file), and adds the recorder's extended header (device texts,
// input names, GPS flag), the key check of protected files and the
// deciphering of their key frames, and the information records. Frames
// point into the reader's buffer until the next read, seek or close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/aviro/aviro.h"
#include "platform/core/dynamic_library.h"
#include "media_source/rec_file.h"
#include "plugins/multi/avi_ext_header.h"
#include "plugins/multi/avi_recorder_head.h"
#include "plugins/avi_write/aviro_library.h"

class CFileAvi : public CRecFile {
public:
    // Throws SegException ("load dll failed") when the library of `type`
    // is absent or incomplete. `crypto` may be closed; it must outlive the
    // reader.
    CFileAvi(const core::DynamicLibrary* crypto, int type);
    ~CFileAvi() override;

    // 1 only while the crypto library is loaded and a crypto context is held.
    int HasWaterMark() override;
    // Under the same condition, the watermark key (16 bytes) and user (32
    // bytes) with their NULs; otherwise both outputs are left as they are.
    void GetWaterMarkKeyUser(char* key, char* user) override;
    // 2 when the file's key frames are enciphered, `checkKey` is set and no
    // key of the list is the file's key. Key frames are deciphered only
    // with a key of the list that is the file's key.
    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    int SeekBegin() override;
    // Alarm records and the extended header are passed over.
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    int SeekIFrame(uint64_t us, int ignored) override;
    // The next key frame in time (the library's forward step).
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The key frame before (the library's backward step).
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    uint64_t SeekIFrameAndGetPts(uint64_t us) override;
    int HasGPS() override;
    void GetVideoParam(int* width, int* height, double* frameRate, char* codec) override;
    void GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5) override;
    void GetVideoHead(const uint8_t** head, uint32_t* length) override;

    int LibraryType() const { return m_type; }
    // The kro-crypto context of a key file "pr.dat" in the program folder
    // and the two texts, or null when the library, an entry point or the
    // key file is missing, or a text does not fit the watermark key (15
    // bytes) or user (31 bytes). The reader holds the result; with a context
    // the two texts become its watermark key and user, without one both are
    // cleared.
    void* LoadCryptoContext(const char* first, const char* second);

private:
    // LoadCryptoContext's context, without storing it.
    void* LoadContextOf(const char* first, const char* second) const;
    using Step = decltype(&AR_ReadFrame);
    int LoadAviModule(int type);
    // The next frame of the step in the buffer, grown up to the largest
    // frame a recording may hold; its length, or 0 or less.
    int ReadInto(Step step, int& type, int& key, uint64_t& time);
    // False for a frame type that is not handed out.
    bool FillFrame(ZIDERO_FRAME* frame, int length, int type, int key, uint64_t time);
    int TakeStep(Step step, ZIDERO_FRAME* frame);
    bool ReadFirstPts();
    // From the first picture to the last plus one frame interval.
    uint32_t DurationMs() const;
    void ReadHead(const char* path);
    void SetAudioType();

    const core::DynamicLibrary* m_crypto = nullptr;
    std::shared_ptr<const AviroLibrary> m_library;
    int m_type = 0;
    AviroReader* m_handle = nullptr;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_infoBuffer;
    uint64_t m_lastVideoTime = 0;
    AviHeaderInfo m_info{};
    uint8_t m_recorderHead[kRecorderHeadSize]{};
    uint8_t m_extHeader[kLongExtHeaderSize]{};
    std::vector<uint8_t> m_headCopy;
    bool m_decipher = false;
    char m_fileKey[kAviFileKeySize]{};
    bool m_baseNameFlag = false;
    char m_waterMarkKey[16]{};
    char m_waterMarkUser[32]{};
    // The crypto library is open and has its deciphering entry point.
    bool m_cryptoLoaded = false;
    void* m_cryptoContext = nullptr;
    using KroDecrypt = int (*)(void*, uint32_t, uint32_t, uint8_t*, uint32_t);
    KroDecrypt m_kroDecrypt = nullptr;
};
