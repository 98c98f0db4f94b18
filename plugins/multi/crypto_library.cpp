/*
 * Finds and opens the optional crypto library. An absent file is normal and returns silently,
 * while one that fails to open is logged; both give a closed library.
 */
#include "plugins/multi/crypto_library.h"

#include "foundation/helpers/log.h"
#include "platform/core/folders.h"
#include "plugins/multi/avsrc_multi.h"

core::DynamicLibrary LoadCryptoLibrary() {
    const std::string path = FindLibraryByStem(core::ProgramFolder(), kCryptoLibraryStem);
    if (path.empty()) return {};
    core::DynamicLibrary library = core::DynamicLibrary::Open(path);
    if (!library.IsOpen())
        CLog::Write(CLog::GetInstance(), 2, "crypto library not loaded: %s", library.Error().c_str());
    return library;
}
