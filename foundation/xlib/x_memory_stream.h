// The utility library's growable in-memory byte stream, with the names and
// result codes of a COM stream but no COM underneath. The data live at the
// start of a reserved address range that is committed page by page as they
// grow, so growing rarely moves them; when the reservation runs out the next
// one is at least twice as large. No lock: one thread at a time, apart from
// AddRef and Release.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/win_types.h"

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
inline constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009);
inline constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070);

// Seek origins.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

// The interfaces QueryInterface is asked for.
enum class InterfaceId { Unknown, SequentialStream, Stream };

inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STGM_SIMPLE = 0x08000000;

// What Stat reports; a stream never has a name.
struct StreamStat {
    DWORD type = 0;
    uint64_t size = 0;
    FILETIME modified{};
    FILETIME created{};
    FILETIME accessed{};
    DWORD mode = 0;
    InterfaceId classId = InterfaceId::Unknown;
};

class xMemoryStream {
public:
    // A non-zero initial size reserves (without committing) room for it in
    // whole units; the size stays 0.
    explicit xMemoryStream(uint64_t initialSize = 0, uint32_t unit = 4096);
    virtual ~xMemoryStream();
    xMemoryStream(const xMemoryStream&) = delete;
    xMemoryStream& operator=(const xMemoryStream&) = delete;

    // The stream itself, counted, for the stream and the root interface.
    HRESULT QueryInterface(InterfaceId id, void** out);
    uint32_t AddRef();
    // Deletes the stream when the count reaches 0: only for streams made
    // with new.
    uint32_t Release();

    // S_FALSE with a count of 0 at the end.
    HRESULT Read(void* buffer, uint32_t count, uint32_t* read);
    // Grows as needed; on STG_E_MEDIUMFULL nothing is written.
    HRESULT Write(const void* buffer, uint32_t count, uint32_t* written);
    // The new position is cut to [0, size].
    HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition);
    // Sets the committed memory to the pages `newSize` needs; cuts the size
    // only when `newSize` is smaller.
    HRESULT SetSize(uint64_t newSize);
    HRESULT Stat(StreamStat* out, DWORD flag);
    HRESULT CopyTo(xMemoryStream* target, uint64_t count, uint64_t* read, uint64_t* written);
    HRESULT Commit(DWORD flags);
    HRESULT Revert();
    HRESULT LockRegion(uint64_t offset, uint64_t count, DWORD type);
    HRESULT UnlockRegion(uint64_t offset, uint64_t count, DWORD type);
    HRESULT Clone(xMemoryStream** out);

    uint8_t* GetBuffer() { return base_; }
    // The low 32 bits.
    uint32_t GetSize() const { return static_cast<uint32_t>(size_); }
    uint32_t GetPosition() const { return static_cast<uint32_t>(position_); }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(committedBytes_); }

    bool IsEof() const { return position_ >= size_; }
    void Rewind() { position_ = 0; }
    void SeekToEnd() { position_ = size_; }
    HRESULT Seek32(int32_t offset, DWORD origin, uint64_t* newPosition);
    HRESULT Resize(uint64_t newSize) { return SetSize(newSize); }
    // Sets the size to `count` bytes already written at GetBuffer(), first
    // committing what that needs (a page more when it is exactly the
    // committed size). On failure the size stays as it was.
    HRESULT SetDataSize(uint64_t count);
    // Empties the stream, keeping its memory or releasing it all, then sizes
    // the memory for `newSize`.
    HRESULT Reset(uint64_t newSize, bool keepMemory);

    HRESULT ReadUInt8(uint8_t* out);
    HRESULT ReadUInt16(uint16_t* out);
    HRESULT ReadUInt32(uint32_t* out);
    // Little-endian, at the position.
    HRESULT WriteUInt8(uint8_t value);
    HRESULT WriteUInt16(uint16_t value);
    HRESULT WriteUInt32(uint32_t value);
    HRESULT WriteInt32(int32_t value);
    // The number of bytes written.
    uint32_t WriteBytes(const void* data, uint32_t count);
    // The byte at the position, moving on when `advance`; throws the int -1
    // at the end.
    uint8_t GetByte(bool advance);

    // True when a non-empty file was read whole into the stream.
    bool LoadFromFile(const std::wstring& path);
    // Replaces the file through a temporary one beside it; true only when
    // every byte was written.
    bool SaveToFile(const std::wstring& path) const;

private:
    // Moves the data to a new reservation of at least `bytes` committed.
    bool MoveToLargerReservation(size_t bytes);
    void ReleaseAll();

    std::atomic<uint32_t> references_{0};
    uint8_t* base_ = nullptr;
    uint64_t position_ = 0;
    uint64_t size_ = 0;
    uint64_t committedBytes_ = 0;
    const size_t pageSize_;
    const uint32_t unit_;
    size_t committedPages_ = 0;
    size_t reservedPages_ = 0;
};
