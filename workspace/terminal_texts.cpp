/*
 * Turns the fixed-size text fields of a terminal record into display strings. One bounded reader
 * decodes a single field; the panel pair takes field 2, or field 0 when that is empty, beside
 * field 3, and the on-screen text joins fields 2 and 3 as UTF-8.
 */
#include "workspace/terminal_texts.h"

#include <cstring>
#include <string_view>

#include "platform/core/codec.h"
#include "platform/core/win_types.h"

namespace wall {
namespace {

// texts[0], [2] and [3] lie at 0, 40 and 60.
std::wstring TerminalFieldText(const ZIDERO_TERMINAL_INFO& terminal, int field) {
    // A text that fills its field has no terminating zero, so the length is bounded by the field
    // size.
    const char* bytes = terminal.texts[field];
    return core::DecodeDeviceText(std::string_view(bytes, strnlen(bytes, sizeof(terminal.texts[field]))));
}

}  // namespace

std::pair<std::wstring, std::wstring> TerminalPanelTexts(const ZIDERO_TERMINAL_INFO& terminal) {
    std::wstring device = TerminalFieldText(terminal, 2);
    if (device.empty()) {
        device = TerminalFieldText(terminal, 0);
    }
    return {device, TerminalDriverText(terminal)};
}

std::wstring TerminalDriverText(const ZIDERO_TERMINAL_INFO& terminal) {
    return TerminalFieldText(terminal, 3);
}

std::string TerminalOsdText(const ZIDERO_TERMINAL_INFO& terminal, bool showDriver) {
    if (!showDriver) {
        return {};
    }
    std::wstring text = TerminalFieldText(terminal, 2);
    if (!text.empty()) {
        text += L", ";
    }
    text += TerminalDriverText(terminal);
    return core::EncodeText(CP_UTF8, text);
}

}  // namespace wall
