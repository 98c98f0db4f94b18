// UTF-8 and wide-text conversions for tests, through the project's codec.
#pragma once

#include <string>

#include "platform/core/codec.h"

namespace testsupport {

inline std::wstring Wide(const std::string& utf8) { return core::DecodeText(CP_UTF8, utf8); }
inline std::string Narrow(const std::wstring& text) { return core::EncodeText(CP_UTF8, text); }

}  // namespace testsupport
