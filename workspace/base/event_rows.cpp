/*
 * Turns one logged event into a row of display text keyed by its code, so a repeated code replaces
 * its row.
 */
#include "workspace/base/event_rows.h"

#include <cstring>
#include <string_view>

#include "app/custom_def.h"
#include "platform/core/codec.h"
#include "texts/telemetry_texts.h"

void AddEventRow(EventRowMap& rows, const ZIDERO_EVENT_INFO& event, const ZIDERO_IO_NAME& ioNames) {
    const auto code = static_cast<AlarmTypeCode>(event.code);
    // Compared unsigned, on the raw code, so a huge value cannot pass as a negative one.
    if (event.code > static_cast<uint32_t>(kLastEventRowCode)) return;
    std::string name = " ";
    if (code >= kFirstInputAlarm && code <= kLastInputAlarm) {
        const int index = code - kFirstInputAlarm;
        const char* recorded = ioNames.names[index];
        // The length is bounded because a name may fill its field without a NUL.
        const std::wstring recordedName =
            core::DecodeDeviceText(std::string_view(recorded, strnlen(recorded, sizeof ioNames.names[index])));
        name = CCustomDef::GetInstance()->GetIoName(index, QString::fromStdWString(recordedName)).toStdString();
    }
    rows[code] = FormatAlarmTypeNameA(code, name.c_str());
}
