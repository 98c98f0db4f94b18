// The recording device's texts as the wall shows them: on the event panel,
// as the driver text on the picture and in the report. The fields come from
// recordings, so each is read up to its own length only.
#pragma once

#include <string>
#include <utility>

#include "media_source/zidero.h"

namespace wall {

// The panel's two lines: the device name (the text at 40, or the one at 0
// when that is empty) and the driver (the text at 60).
std::pair<std::wstring, std::wstring> TerminalPanelTexts(const ZIDERO_TERMINAL_INFO& terminal);

// The driver text at 60.
std::wstring TerminalDriverText(const ZIDERO_TERMINAL_INFO& terminal);

// The text at byte offset 0, 20, 40 or 60 (the four 20-byte fields) or 80
// (the 10-byte one); empty for any other offset.
std::wstring TerminalTextAt(const ZIDERO_TERMINAL_INFO& terminal, int offset);

// The driver text on the picture, as UTF-8: the text at 40, ", " when that
// is not empty, then the text at 60; empty while the driver is not shown.
std::string TerminalOsdText(const ZIDERO_TERMINAL_INFO& terminal, bool showDriver);

}  // namespace wall
