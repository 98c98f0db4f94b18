/*
 * Turns found slots into picker items, then tops a short list up with placeholders.
 */
#include "workspace/window/picker_fill.h"

#include <algorithm>
#include <cstring>

PickerItem PlaceholderItem(const QString& themeFolder, int number) {
    PickerItem item;
    item.imagePath = themeFolder + QStringLiteral("video_bk_small_ex.jpg");
    item.caption = QString::number(number);
    return item;
}

PickerItems FillPicker(const std::vector<RecordFileEntry>& list, const QString& themeFolder) {
    PickerItems items;
    if (list.empty()) return items;
    const int entries = static_cast<int>(std::min<size_t>(list.size(), kMostPickerEntries));
    for (int i = 0; i < entries; ++i) {
        const RecordFileEntry& entry = list[static_cast<size_t>(i)];
        const SYSTEMTIME& start = entry.group.start;
        PickerItem item;
        // strnlen stops at the field's end, so a name that fills the array without a terminator is
        // not read past.
        item.imagePath = QString::fromUtf8(entry.name, static_cast<qsizetype>(strnlen(entry.name, sizeof entry.name)));
        item.caption = QString::asprintf("%02d:%02d:%02d", start.wHour, start.wMinute, start.wSecond);
        item.index = i;
        items.push_back(std::move(item));
    }
    // Numbering carries on after the real items: 3 slots are followed by placeholders 4 to 10,
    // while 10 or more get none.
    for (int number = entries + 1; number <= kPaddedPickerItems; ++number)
        items.push_back(PlaceholderItem(themeFolder, number));
    return items;
}
