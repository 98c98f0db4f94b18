/*
 * Serves stream calls from one block at base_, where the first size_ bytes are data and the first
 * committedBytes_ bytes may be touched. Growth goes through SetSize, which commits more pages in
 * place or, when the reservation is too small, has MoveToLargerReservation copy the data to a new
 * range. Write and SetDataSize raise size_ only after that has succeeded, so a failed growth
 * leaves size and position as they were. A pointer from GetBuffer is good only until the next call
 * that may move or release the block.
 */
#include "foundation/xlib/x_memory_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/xlib/path_functions.h"
#include "platform/core/atomic_file.h"
#include "platform/core/clock.h"
#include "platform/core/fd_io.h"
#include "platform/core/regular_file.h"
#include "platform/core/virtual_memory.h"

xMemoryStream::xMemoryStream(uint64_t initialSize, uint32_t unit)
    : pageSize_(core::PageSize()), unit_(unit == 0 ? 4096 : unit) {
    if (initialSize == 0) return;
    // Rounds past the request to whole units: with a unit of 4096, 5000 reserves 8192 bytes and
    // 8192 reserves 12288.
    const uint64_t reserve = initialSize > unit_ ? (initialSize / unit_ + 1) * unit_ : unit_;
    // A unit smaller than a page could come out as 0 pages, hence the minimum of one.
    const size_t pages = std::max<size_t>(1, reserve / pageSize_);
    base_ = static_cast<uint8_t*>(core::ReserveAddressSpace(pages * pageSize_));
    // After a failed reservation the count stays 0, and the first growth makes a reservation of
    // its own.
    if (base_ != nullptr) reservedPages_ = pages;
}

xMemoryStream::~xMemoryStream() { ReleaseAll(); }

void xMemoryStream::ReleaseAll() {
    core::ReleaseAddressSpace(base_, reservedPages_ * pageSize_);
    // The fields return to the state of a stream made without an initial size, so that Reset can
    // go on using the object.
    base_ = nullptr;
    position_ = size_ = committedBytes_ = 0;
    committedPages_ = reservedPages_ = 0;
}

HRESULT xMemoryStream::QueryInterface(InterfaceId id, void** out) {
    // Cleared before the id is judged, so a refused caller is not left with an old pointer.
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (id != InterfaceId::Stream && id != InterfaceId::Unknown) return E_NOINTERFACE;
    AddRef();
    *out = this;
    return S_OK;
}

// The count starts at 0, not at 1: the maker of a stream must call AddRef before the first
// Release, or the subtraction wraps round and the stream is not deleted.
uint32_t xMemoryStream::AddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t xMemoryStream::Release() {
    // The acquire-release order makes the other threads' work on the stream visible to the one
    // that deletes it.
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

HRESULT xMemoryStream::Read(void* buffer, uint32_t count, uint32_t* read) {
    if (read != nullptr) *read = 0;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    // SetSize and SetDataSize can cut the size below the position; the test keeps the unsigned
    // subtraction from wrapping.
    const uint64_t available = position_ < size_ ? size_ - position_ : 0;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, available));
    // A request for 0 bytes also ends here. A request for more than is left copies what there is
    // and returns S_OK, so the count in `read` matters.
    if (n == 0) return S_FALSE;
    memcpy(buffer, base_ + position_, n);
    position_ += n;
    if (read != nullptr) *read = n;
    return S_OK;
}

HRESULT xMemoryStream::Write(const void* buffer, uint32_t count, uint32_t* written) {
    if (written != nullptr) *written = 0;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    // Keeps position_ + count from wrapping to a small end that would pass the capacity test.
    if (count > UINT64_MAX - position_) return STG_E_MEDIUMFULL;
    const uint64_t end = position_ + count;
    if (end > committedBytes_) {
        const HRESULT grown = SetSize(end);
        if (grown != S_OK) return grown;
    }
    // A stream that has never grown may have a null base_, which memcpy must not be given even for
    // 0 bytes.
    if (count != 0) memcpy(base_ + position_, buffer, count);
    if (written != nullptr) *written = count;
    position_ = end;
    size_ = std::max(size_, position_);
    return S_OK;
}

HRESULT xMemoryStream::Seek(int64_t move, DWORD origin, uint64_t* newPosition) {
    // 128 bits hold any sum of a 64-bit position and a signed move, so the clamp below sees the
    // true target.
    __int128 target = 0;
    switch (origin) {
    // Taken as unsigned: a move of -1 from the start becomes a huge target and lands at the end,
    // whereas -1 from the current position 0 lands at 0.
    case STREAM_SEEK_SET: target = static_cast<uint64_t>(move); break;
    case STREAM_SEEK_CUR: target = static_cast<__int128>(position_) + move; break;
    case STREAM_SEEK_END: target = static_cast<__int128>(size_) + move; break;
    default: return STG_E_INVALIDFUNCTION;
    }
    target = std::clamp<__int128>(target, 0, size_);
    position_ = static_cast<uint64_t>(target);
    if (newPosition != nullptr) *newPosition = position_;
    return S_OK;
}

HRESULT xMemoryStream::Seek32(int32_t offset, DWORD origin, uint64_t* newPosition) {
    return Seek(offset, origin, newPosition);
}

HRESULT xMemoryStream::SetSize(uint64_t newSize) {
    // Leaves room for the rounding up in the next step, which would otherwise overflow.
    if (newSize > SIZE_MAX - pageSize_) return STG_E_MEDIUMFULL;
    // With pages of 4096 bytes, 4096 needs one page and 4097 needs two.
    const size_t pages = (newSize + pageSize_ - 1) / pageSize_;
    if (pages == committedPages_) return S_OK;
    if (newSize < committedBytes_) {
        // Gives back only the whole pages behind the last one needed. The counters change after
        // success alone, and position_ is left where it was, possibly beyond the new size.
        if (!core::DecommitPages(base_ + pages * pageSize_, (committedPages_ - pages) * pageSize_)) {
            return E_FAIL;
        }
        committedPages_ = pages;
        committedBytes_ = pages * pageSize_;
        size_ = std::min(size_, newSize);
        return S_OK;
    }
    if (newSize <= committedBytes_) return S_OK;
    const size_t bytes = pages * pageSize_;
    if (pages > reservedPages_) {
        if (!MoveToLargerReservation(bytes)) return STG_E_MEDIUMFULL;
    } else if (!core::CommitPages(base_, bytes)) {
        return STG_E_MEDIUMFULL;
    }
    // Set here for both ways of growing, since MoveToLargerReservation updates only the base and
    // the reservation.
    committedPages_ = pages;
    committedBytes_ = bytes;
    return S_OK;
}

bool xMemoryStream::MoveToLargerReservation(size_t bytes) {
    // One unit beyond the need, and at least twice the old reservation, so
    // that appending moves each byte a bounded number of times.
    if (bytes / unit_ >= SIZE_MAX / unit_ - 1) return false;
    // With 4096 for both unit and page, a need of 20480 bytes gives 24576 here; four pages
    // reserved before give 32768 when doubled, so eight pages are taken.
    const size_t byUnit = (bytes / unit_ + 1) * unit_;
    const size_t doubled = reservedPages_ * pageSize_ * 2;
    // `bytes` is a whole number of pages and byUnit is larger, so rounding down here cannot fall
    // below the need.
    const size_t pages = std::max(byUnit, doubled) / pageSize_;
    auto* region = static_cast<uint8_t*>(core::ReserveAddressSpace(pages * pageSize_));
    if (region == nullptr) return false;
    // The old block is still in place, so a failure here only has to undo the new reservation.
    if (!core::CommitPages(region, bytes)) {
        core::ReleaseAddressSpace(region, pages * pageSize_);
        return false;
    }
    if (size_ != 0) memcpy(region, base_, size_);
    core::ReleaseAddressSpace(base_, reservedPages_ * pageSize_);
    base_ = region;
    reservedPages_ = pages;
    return true;
}

HRESULT xMemoryStream::SetDataSize(uint64_t count) {
    if (count >= committedBytes_) {
        const uint64_t need = count == committedBytes_ ? count + 1 : count;
        const HRESULT grown = SetSize(need);
        if (grown != S_OK) return grown;
    }
    size_ = count;
    return S_OK;
}

HRESULT xMemoryStream::Reset(uint64_t newSize, bool keepMemory) {
    if (keepMemory) {
        position_ = size_ = 0;
        // `newSize` sizes the memory alone; the stream is empty either way. Memory already larger
        // than asked for is kept.
        return newSize >= committedBytes_ ? SetSize(newSize) : S_OK;
    }
    ReleaseAll();
    return SetSize(newSize);
}

HRESULT xMemoryStream::Stat(StreamStat* out, DWORD) {
    if (out == nullptr) return STG_E_INVALIDPOINTER;
    *out = StreamStat{};
    out->type = STGTY_STREAM;
    out->size = size_;
    // The stream records no times of its own, so all three stamps are the moment of this call.
    const timespec now = core::WallClockNow();
    const FILETIME stamp = core::FileTimeFromUnix(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
    out->modified = out->created = out->accessed = stamp;
    out->mode = STGM_SIMPLE;
    out->classId = InterfaceId::Stream;
    return S_OK;
}

// The calls down to Clone leave their out parameters untouched, so a caller has to look at the
// result code first.
HRESULT xMemoryStream::CopyTo(xMemoryStream*, uint64_t, uint64_t*, uint64_t*) { return E_NOTIMPL; }
HRESULT xMemoryStream::Commit(DWORD) { return E_NOTIMPL; }
HRESULT xMemoryStream::Revert() { return E_NOTIMPL; }
HRESULT xMemoryStream::LockRegion(uint64_t, uint64_t, DWORD) { return E_NOTIMPL; }
HRESULT xMemoryStream::UnlockRegion(uint64_t, uint64_t, DWORD) { return E_NOTIMPL; }
HRESULT xMemoryStream::Clone(xMemoryStream**) { return E_NOTIMPL; }

HRESULT xMemoryStream::ReadUInt8(uint8_t* out) { return Read(out, 1, nullptr); }
HRESULT xMemoryStream::ReadUInt16(uint16_t* out) { return Read(out, 2, nullptr); }
HRESULT xMemoryStream::ReadUInt32(uint32_t* out) { return Read(out, 4, nullptr); }
HRESULT xMemoryStream::WriteUInt8(uint8_t value) { return Write(&value, 1, nullptr); }
HRESULT xMemoryStream::WriteUInt16(uint16_t value) { return Write(&value, 2, nullptr); }
HRESULT xMemoryStream::WriteUInt32(uint32_t value) { return Write(&value, 4, nullptr); }
HRESULT xMemoryStream::WriteInt32(int32_t value) { return Write(&value, 4, nullptr); }

uint32_t xMemoryStream::WriteBytes(const void* data, uint32_t count) {
    uint32_t written = 0;
    // The result can be dropped because Write sets the count to 0 on failure and never writes a
    // part: the answer is either `count` or 0.
    Write(data, count, &written);
    return written;
}

uint8_t xMemoryStream::GetByte(bool advance) {
    if (position_ >= size_) throw -1;
    const uint8_t byte = base_[position_];
    // Without `advance` the same byte can be looked at again and again.
    if (advance) ++position_;
    return byte;
}

bool xMemoryStream::LoadFromFile(const std::wstring& path) {
    if (!FileExists(path)) return false;
    const int fd = core::OpenRegularFile(LocalPath(path).c_str());
    if (fd < 0) return false;
    const off_t length = lseek(fd, 0, SEEK_END);
    bool loaded = false;
    // A length of 0, or the -1 of a failed lseek, stops here before the stream's contents are
    // touched. Resize must come before the read, which goes straight into the committed memory.
    if (length > 0 && lseek(fd, 0, SEEK_SET) == 0 &&
        Resize(static_cast<uint64_t>(length)) == S_OK) {
        const uint64_t got = core::ReadExactly(fd, base_, static_cast<size_t>(length)).bytes;
        loaded = got > 0 && SetDataSize(got) == S_OK;
        Rewind();
    }
    close(fd);
    return loaded;
}

bool xMemoryStream::SaveToFile(const std::wstring& path) const {
    const std::string local = LocalPath(path);
    if (local.empty()) return false;
    // Saves from the start up to size_ whatever the position, and does not move it.
    return core::ReplaceFileAtomically(
        local, std::string_view(reinterpret_cast<const char*>(base_), static_cast<size_t>(size_)));
}
