// Readable texts of errno values.
#pragma once

#include <string>

namespace core {

// The C library's message for an errno value, without a line end; "" when the
// library has no message of its own for it (glibc's "Unknown error N").
std::string SystemErrorText(int code);

}  // namespace core
