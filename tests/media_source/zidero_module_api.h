// A test module loaded the way the engine loads one: dlopen by absolute path
// from the test program's folder, every export looked up by name.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/dynamic_library.h"
#include "platform/core/folders.h"
#include "media_source/zidero.h"

struct ZideroModule {
    core::DynamicLibrary library;
#define ZIDERO_API_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
    ZIDERO_EXPORTS(ZIDERO_API_POINTER)
#undef ZIDERO_API_POINTER

    static std::string PathOf(const std::string& stem) { return core::ProgramFolder() + stem + ".so"; }

    // Null, with a test failure, when the module or an export is missing.
    // With `basicOnly`, only the basic exports are required; the others
    // stay null when the module lacks them.
    static std::unique_ptr<ZideroModule> Load(const std::string& stem, bool basicOnly = false) {
        auto module = std::make_unique<ZideroModule>();
        module->library = core::DynamicLibrary::Open(PathOf(stem));
        if (!module->library.IsOpen()) {
            ADD_FAILURE() << module->library.Error();
            return nullptr;
        }
        bool complete = true;
#define ZIDERO_API_LOOKUP(result, name, parameters, arguments)                                 \
    module->name = reinterpret_cast<result(*) parameters>(module->library.Symbol(#name));      \
    if (module->name == nullptr) {                                                            \
        ADD_FAILURE() << #name << " missing";                                                 \
        complete = false;                                                                     \
    }
        ZIDERO_BASIC_EXPORTS(ZIDERO_API_LOOKUP)
        if (!basicOnly) {
            ZIDERO_FURTHER_EXPORTS(ZIDERO_API_LOOKUP)
        } else {
#define ZIDERO_API_OPTIONAL(result, name, parameters, arguments) \
    module->name = reinterpret_cast<result(*) parameters>(module->library.Symbol(#name));
            ZIDERO_FURTHER_EXPORTS(ZIDERO_API_OPTIONAL)
#undef ZIDERO_API_OPTIONAL
        }
#undef ZIDERO_API_LOOKUP
        return complete ? std::move(module) : nullptr;
    }
};

inline std::string ModuleLogFolder() { return core::StateDir() + "Log/"; }

// Names of the log files whose name starts with `prefix`, sorted.
inline std::vector<std::string> ModuleLogFiles(const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(ModuleLogFolder().c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of every log file whose name starts with `prefix`, CR LF removed.
inline std::vector<std::string> ModuleLogLines(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& name : ModuleLogFiles(prefix)) {
        std::ifstream in(ModuleLogFolder() + name, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    return lines;
}

// How many log lines of the module `prefix` end with `text`.
inline int CountLogLinesEndingWith(const std::string& prefix, const std::string& text) {
    int count = 0;
    for (const std::string& line : ModuleLogLines(prefix)) {
        if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) ++count;
    }
    return count;
}
