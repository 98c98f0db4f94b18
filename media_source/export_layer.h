// Turns a module's search object, readers and writers into its extern "C"
// ZIDERO_ exports. A module writes, in one of its source files,
//
//     ZIDERO_MODULE(CMySearch, CreateMyWriter, "TAG")
//
// which defines its one search object (a function-local static, so the first
// calls of several threads build exactly one), its writer factory, its
// watermark tag and every export of the list. A module with hooks
// (export_calls.h) and exports it traces writes
//
//     ZIDERO_MODULE_WITH_HOOKS(CMySearch, CreateMyWriter, "TAG", kMyHooks, kMyTraced)
//
// where kMyTraced is a constexpr std::array of export names: each of them
// logs its name at level 2 when called. A module that gives some exports a
// body of its own names a namespace of calls as the last argument of
//
//     ZIDERO_MODULE_WITH_CALLS(CMySearch, CreateMyWriter, "TAG", kMyHooks, kMyTraced, mycalls)
//
// where mycalls declares those bodies and pulls in the shared ones with
// `using namespace ::zidero::exports;`: a qualified call finds the module's
// own declaration first and the shared one only where it has none. Compile definitions of the module
// select the variant:
//   ZIDERO_EXPORTS_BASIC_ONLY          only ZIDERO_BASIC_EXPORTS
//   ZIDERO_EXPORTS_WITHOUT_CATCH_ALL   exceptions reach the caller (for tests
//                                      of a caller's own barrier)
//   ZIDERO_EXPORTS_LOG_CALLS           one log line per call: the export's
//                                      name and its path argument, if any
// Without the second, every export is noexcept: an exception is logged in
// one line and gives the failure value (1, or null for a handle).
#pragma once

#include <array>
#include <string_view>
#include <type_traits>

#include "platform/core/call_guard.h"
#include "platform/core/export.h"
#include "media_source/export_calls.h"
#include "media_source/zidero_exports.h"

namespace zidero {

template <typename Result>
constexpr Result ExportFailure() {
    if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else
        return 1;
}

// The path an export works on: its first argument when that is a text. The
// other arguments (key lists among them) are never logged.
template <typename... Rest>
const char* TraceSubject(const char* path, Rest...) {
    return path;
}
template <typename... Any>
const char* TraceSubject(Any...) {
    return nullptr;
}

template <size_t N>
constexpr bool ListsExport(const std::array<std::string_view, N>& list, std::string_view name) {
    for (const std::string_view entry : list)
        if (entry == name) return true;
    return false;
}
inline constexpr std::array<std::string_view, 0> kNoTracedExports{};

void LogExportCall(const char* name, const char* path);
// Logs the exception being handled; call only inside a handler.
void LogExportFailure(const char* name);

}  // namespace zidero

#ifdef ZIDERO_EXPORTS_LOG_CALLS
#define ZIDERO_TRACE_EXPORT(name, arguments) ::zidero::LogExportCall(#name, ::zidero::TraceSubject arguments);
#else
#define ZIDERO_TRACE_EXPORT(name, arguments) \
    if constexpr (ZideroModuleTraces(#name)) ::zidero::LogExportCall(#name, nullptr);
#endif

#ifdef ZIDERO_EXPORTS_WITHOUT_CATCH_ALL
#define ZIDERO_DEFINE_EXPORT(result, name, parameters, arguments)     \
    CORVANE_EXTERN_C CORVANE_EXPORT result name parameters {          \
        ZIDERO_TRACE_EXPORT(name, arguments)                          \
        return ZideroModuleCalls::name arguments;                     \
    }
#else
#define ZIDERO_DEFINE_EXPORT(result, name, parameters, arguments)     \
    CORVANE_EXTERN_C CORVANE_EXPORT result name parameters noexcept { \
        return ::core::GuardedCall(                                   \
            ::zidero::ExportFailure<result>(),                        \
            [&]() -> result {                                         \
                ZIDERO_TRACE_EXPORT(name, arguments)                  \
                return ZideroModuleCalls::name arguments;             \
            },                                                        \
            [] { ::zidero::LogExportFailure(#name); });               \
    }
#endif

#ifdef ZIDERO_EXPORTS_BASIC_ONLY
#define ZIDERO_MODULE_EXPORT_LIST ZIDERO_BASIC_EXPORTS
#else
#define ZIDERO_MODULE_EXPORT_LIST ZIDERO_EXPORTS
#endif

#define ZIDERO_MODULE_WITH_CALLS(SearchType, createWriter, waterMarkTag, hooks, tracedExports, calls) \
    namespace ZideroModuleCalls = calls;                                                     \
    CRecSearch& zidero::ModuleSearch() {                                                     \
        static SearchType search;                                                            \
        return search;                                                                       \
    }                                                                                        \
    CFileWrite* zidero::CreateModuleWriter(const char* path) { return createWriter(path); }   \
    const char* zidero::ModuleWaterMarkTag() { return waterMarkTag; }                        \
    const zidero::ModuleHooks& zidero::ModuleExportHooks() { return hooks; }                 \
    [[maybe_unused]] static constexpr bool ZideroModuleTraces(std::string_view name) {        \
        return ::zidero::ListsExport(tracedExports, name);                                   \
    }                                                                                        \
    ZIDERO_MODULE_EXPORT_LIST(ZIDERO_DEFINE_EXPORT)

#define ZIDERO_MODULE_WITH_HOOKS(SearchType, createWriter, waterMarkTag, hooks, tracedExports) \
    ZIDERO_MODULE_WITH_CALLS(SearchType, createWriter, waterMarkTag, hooks, tracedExports, ::zidero::exports)

#define ZIDERO_MODULE(SearchType, createWriter, waterMarkTag) \
    ZIDERO_MODULE_WITH_HOOKS(SearchType, createWriter, waterMarkTag, ::zidero::kNoModuleHooks, \
                             ::zidero::kNoTracedExports)
