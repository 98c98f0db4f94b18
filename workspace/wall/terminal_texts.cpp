#include "workspace/wall/terminal_texts.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/core/codec.h"
#include "platform/core/win_types.h"

namespace wall {
namespace {

std::wstring TerminalFieldBytesText(const char* bytes, size_t size) {
    return core::DecodeDeviceText(std::string_view(bytes, strnlen(bytes, size)));
}

}  // namespace

std::wstring TerminalTextAt(const ZIDERO_TERMINAL_INFO& terminal, int offset) {
    constexpr int kFieldSize = sizeof(terminal.texts[0]);
    if (offset == static_cast<int>(offsetof(ZIDERO_TERMINAL_INFO, text5))) {
        return TerminalFieldBytesText(terminal.text5, sizeof(terminal.text5));
    }
    if (offset < 0 || offset % kFieldSize != 0 || offset / kFieldSize >= 4) {
        return {};
    }
    return TerminalFieldBytesText(terminal.texts[offset / kFieldSize], kFieldSize);
}

std::pair<std::wstring, std::wstring> TerminalPanelTexts(const ZIDERO_TERMINAL_INFO& terminal) {
    std::wstring device = TerminalTextAt(terminal, 40);
    if (device.empty()) {
        device = TerminalTextAt(terminal, 0);
    }
    return {device, TerminalDriverText(terminal)};
}

std::wstring TerminalDriverText(const ZIDERO_TERMINAL_INFO& terminal) {
    return TerminalTextAt(terminal, 60);
}

std::string TerminalOsdText(const ZIDERO_TERMINAL_INFO& terminal, bool showDriver) {
    if (!showDriver) {
        return {};
    }
    std::wstring text = TerminalTextAt(terminal, 40);
    if (!text.empty()) {
        text += L", ";
    }
    text += TerminalDriverText(terminal);
    return core::EncodeText(CP_UTF8, text);
}

}  // namespace wall
