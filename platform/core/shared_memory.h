// Named POSIX shared memory segments, mapped read-write in whole. A segment is
// made exclusively (never an existing one reused) with mode 0600, so only this
// user's processes can open it; an opener checks owner, mode and size before
// it maps. Segments are not removed by the mapping's destruction: the creator
// unlinks them, and a sweep removes those whose creator has died.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace core {

class SharedMemory {
public:
    // A new zero-filled segment of `size` bytes; nullopt (errno set) when the
    // name is not valid, already taken, or the segment cannot be sized or mapped.
    static std::optional<SharedMemory> Create(const std::string& name, size_t size);
    // An existing segment of this user's with mode 0600 and a size above 0,
    // opened read-write and never created; nullopt otherwise.
    static std::optional<SharedMemory> Open(const std::string& name);
    static bool Unlink(const std::string& name);

    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    const std::string& Name() const { return name_; }

private:
    SharedMemory(std::string name, uint8_t* data, size_t size);

    std::string name_;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// "/" followed by 1..254 bytes, none of them "/" or NUL.
bool IsValidSharedMemoryName(const std::string& name);

// Unlinks this user's segments named "<prefix><pid>-..." (prefix without the
// leading "/") whose process `pid` no longer runs. Returns how many went.
int SweepStaleSharedMemory(const std::string& prefix);

}  // namespace core
