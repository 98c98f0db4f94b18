/*
 * Turns one found time slot into display texts, where the customisation's description goes before
 * the slot's input name and an index outside 0 to 15 leaves the name empty.
 */
#include "tools/files/preview_caption.h"

#include <cstring>
#include <string_view>

#include "app/custom_def.h"
#include "app/language.h"
#include "foundation/time_format.h"
#include "platform/core/codec.h"

PreviewCaption MakePreviewCaption(const RecordFileEntry& entry, int nameIndex) {
    PreviewCaption caption;
    const ZIDERO_FILE_GROUP& group = entry.group;
    if (CCustomDef::GetInstance()->ShowFileDescription()) {
        caption.name = CCustomDef::GetInstance()->GetFileDescription();
    } else if (nameIndex >= 0 && nameIndex < 16) {
        // A name that fills its field has no closing zero, so the length stops at the field's
        // size.
        const char* recorded = group.ioNames.names[nameIndex];
        caption.name = QString::fromStdWString(
            core::DecodeDeviceText(std::string_view(recorded, strnlen(recorded, sizeof group.ioNames.names[0]))));
    }
    caption.start = FormatSystemTime(group.start);
    caption.length = FormatDuration(group.durationMs / 1000);
    caption.alarm = CLanguage::GetString(group.alarmFlag == 1 ? 10160 : 10161);
    return caption;
}
