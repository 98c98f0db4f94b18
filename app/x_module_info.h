// Where the program file lives and which folder holds it: the base of the
// files kept beside the program (customisation, themes, languages).
#pragma once

#include <string>

#include "foundation/xlib/x_object.h"

class xModuleInfo : public xObject {
public:
    // The process's one instance.
    static xModuleInfo& Instance();

    // Another module, by its dynamic-loader handle; null (the default) means
    // the program file. Clears the cached path.
    void SetModule(void* module);

    // The module's full file name, symbolic links resolved; cached after the
    // first call. Empty when it cannot be found.
    std::wstring GetFilePathW();
    // The same in UTF-8, asked for at every call.
    std::string GetFilePathA() const;
    // The folder with a trailing '/'. For the program file this is the
    // program folder, which tests may redirect (core::SetProgramFolderForTesting).
    std::wstring GetFolder();
    std::string GetFolderA() const;

private:
    void* module_ = nullptr;
    std::wstring filePath_;
};
