#include "platform/core/error_text.h"

#include <cstring>

namespace core {
namespace {

// strerror_r comes in two forms, chosen by the feature macros; an overload
// on its result type takes either.

// GNU form (what g++ selects): known codes give the library's own message,
// while an unknown code is formatted as "Unknown error N" into the buffer.
[[maybe_unused]] std::string MessageOf(const char* result, const char* buffer) {
    if (!result || result == buffer) return {};
    return result;
}

// XSI form: EINVAL (or -1 with errno) for an unknown code.
[[maybe_unused]] std::string MessageOf(int result, const char* buffer) {
    if (result != 0) return {};
    return buffer;
}

}  // namespace

std::string SystemErrorText(int code) {
    char buffer[256] = {};
    return MessageOf(strerror_r(code, buffer, sizeof buffer), buffer);
}

}  // namespace core
