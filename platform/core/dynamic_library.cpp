/*
 * Owns a dlopen handle and reduces module names to stems for comparison. Open returns an object
 * even on failure, then with a null handle and the reason in its error text. A handle has one
 * owner: moving transfers it, and destruction closes it, so addresses from Symbol must not be used
 * after that.
 */
#include "platform/core/dynamic_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/core/folder_listing.h"

namespace core {
namespace {

bool EndsWithFolded(std::string_view text, std::string_view suffix) {
    return text.size() > suffix.size() &&
           CompareNamesFolded(text.substr(text.size() - suffix.size()), suffix) == 0;
}

}  // namespace

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        // Drops the library held so far; without the self check, self-assignment would close the
        // handle it should keep.
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

DynamicLibrary DynamicLibrary::Open(const std::string& absolutePath) {
    DynamicLibrary library;
    // A bare or relative name would be searched along the loader's path.
    if (absolutePath.empty() || absolutePath.front() != '/') {
        library.error_ = "not an absolute path: " + absolutePath;
        return library;
    }
    library.handle_ = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_) {
        const char* reason = dlerror();
        library.error_ = reason ? reason : "cannot load " + absolutePath;
    }
    return library;
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_) {
        error_ = "no library is open";
        return nullptr;
    }
    // Clears an older error, so that a reason read below belongs to this lookup. A symbol can also
    // be null without any error.
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* reason = dlerror();
        error_ = reason ? reason : std::string("symbol is null: ") + name;
    }
    return address;
}

void DynamicLibrary::Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

// Strips at most one suffix, then the prefix: "libfoo.so" gives "foo". A bare ".dll" or "lib"
// stays whole, so a stem is not emptied by stripping.
std::string ModuleStem(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    for (const std::string_view suffix : {".dll", ".so"}) {
        if (EndsWithFolded(name, suffix)) {
            name.remove_suffix(suffix.size());
            break;
        }
    }
    if (name.size() > 3 && name.substr(0, 3) == "lib") name.remove_prefix(3);
    return std::string(name);
}

bool SameModule(std::string_view a, std::string_view b) {
    return CompareNamesFolded(ModuleStem(a), ModuleStem(b)) == 0;
}

}  // namespace core
