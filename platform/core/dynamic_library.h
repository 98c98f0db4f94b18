// Loads modules by absolute path and names them by their stem, so that a
// Windows module name from settings ("avsrc_multi.dll") finds the local one.
#pragma once

#include <string>
#include <string_view>

namespace core {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads with RTLD_NOW|RTLD_LOCAL. A relative path is refused, so a module
    // is never searched for along the loader's path. Check IsOpen().
    static DynamicLibrary Open(const std::string& absolutePath);

    bool IsOpen() const { return handle_ != nullptr; }
    // The address of an exported symbol, or null (see Error()).
    void* Symbol(const char* name) const;
    // The reason of the last failed Open or Symbol.
    const std::string& Error() const { return error_; }
    void Close();

private:
    void* handle_ = nullptr;
    mutable std::string error_;
};

// The module name without its folder ('/' or '\'), a "lib" prefix and a
// ".dll" or ".so" suffix (any case): "C:\x\avsrc_multi.dll" -> "avsrc_multi".
std::string ModuleStem(std::string_view name);

// Whether two module names have the same stem, ASCII case folded.
bool SameModule(std::string_view a, std::string_view b);

}  // namespace core
