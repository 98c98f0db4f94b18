// Sets the ANSI code page for one scope and goes back to the default after.
#pragma once

#include "platform/core/codec.h"
#include "platform/core/win_types.h"

namespace testsupport {

class ScopedAnsiCodePage {
public:
    explicit ScopedAnsiCodePage(UINT codePage) { core::SetAnsiCodePageForTesting(codePage); }
    ~ScopedAnsiCodePage() { core::SetAnsiCodePageForTesting(CP_ACP); }
    ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
    ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;
};

}  // namespace testsupport
